/*
 * Turns a plist of convex polygons into named entries and builds physics bodies from them on
 * request. addShapesWithFile first checks the file as a whole, then reads it body by body through
 * dictValue and the read helpers, which throw Problem; its loop catches that, logs it and goes on
 * with the next body. Accepted bodies gather in a local list that replaces entries_ only at the
 * end, so createBody and names work on either the former set or the finished new one. Loading
 * needs a current engine for the log and the asset path.
 */
#include "engine/shape_cache.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "engine/engine.h"

namespace engine {

// One convex polygon, vertices relative to the node's anchor point.
struct ShapeCache::Shape {
    std::vector<Vec2> vertices;
};

// One body as read from the file. The defaults stand for absent keys: category and collision have
// all bits set, contactTest has none, and mass 0 means that no mass was given.
struct ShapeCache::Entry {
    std::string name;
    Material material;
    std::uint32_t category = 0xFFFFFFFFu;
    std::uint32_t collision = 0xFFFFFFFFu;
    std::uint32_t contactTest = 0u;
    float mass = 0.0f;  // > 0 overrides the density-based mass
    std::vector<Shape> shapes;
};

namespace {

// A problem found while reading one body (or the file itself): what is wrong, in words.
struct Problem {
    std::string what;
};

// The value element that follows <key>name</key> in a plist <dict>, or an empty node.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || std::string(n.name()) != "key") continue;
        if (std::string(n.child_value()) != name) continue;
        // The value is the next element after the key; anything else in between is stepped over. A
        // key with nothing after it yields an empty node, which callers treat like an absent key.
        pugi::xml_node v = n.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        return v;
    }
    return {};
}

// Reads a <real> or <integer> element as a finite number.
std::optional<double> number(pugi::xml_node n) {
    const std::string kind = n.name();
    if (kind != "real" && kind != "integer") return std::nullopt;
    const char* text = n.child_value();
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so a value left by an earlier call would
    // refuse good text.
    errno = 0;
    const double v = std::strtod(text, &end);
    // Refuses text without a number (end has not moved), 1e999 (errno is set) and the words inf
    // and nan, which strtod itself accepts.
    if (end == text || errno != 0 || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Only white space may follow the number: "12 " passes, "12px" does not.
    if (*end != '\0') return std::nullopt;
    return v;
}

// An optional number key: absent leaves `out` alone; present must be a number >= `least`.
void readNumber(pugi::xml_node dict, const char* key, double least, float& out) {
    pugi::xml_node v = dictValue(dict, key);
    if (!v) return;
    const std::optional<double> x = number(v);
    if (!x || *x < least) {
        std::ostringstream s;
        s << "key '" << key << "' must be a number of at least " << least;
        throw Problem{s.str()};
    }
    out = static_cast<float>(*x);
}

// An optional bitmask key: an <integer> from 0 to 4294967295.
void readMask(pugi::xml_node dict, const char* key, std::uint32_t& out) {
    pugi::xml_node v = dictValue(dict, key);
    if (!v) return;
    const std::optional<double> x = number(v);
    // The empty optional is tested before it is read. A double holds 4294967295 exactly, so the
    // range test and the later cast lose nothing; floor refuses 1.5 inside an <integer>.
    if (std::string(v.name()) != "integer" || !x || *x < 0.0 || *x > 4294967295.0 ||
        std::floor(*x) != *x) {
        throw Problem{std::string("key '") + key + "' must be an integer from 0 to 4294967295"};
    }
    out = static_cast<std::uint32_t>(*x);
}

// Convex (collinear points allowed), simple and with area, in either winding.
bool isConvex(const std::vector<Vec2>& p) {
    const std::size_t n = p.size();
    int sign = 0;
    double area = 0.0, turns = 0.0;
    // Walks the corners a, b, c, wrapping at the end. For the square (0,0), (2,0), (2,2), (0,2)
    // each cross is 4, area sums to 8 (twice the real area) and turns to four quarter turns, so it
    // passes.
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        const int s = cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
        // All corners must bend the same way; a straight run has cross 0 and no say in the
        // direction.
        if (s != 0 && sign != 0 && s != sign) return false;
        if (s != 0) sign = s;
        area += double(a.x) * b.y - double(b.x) * a.y;
        const double dot = double(b.x - a.x) * (c.x - b.x) + double(b.y - a.y) * (c.y - b.y);
        // Signed angle turned at b. A regular five-pointed star turns 144 degrees at each tip, 720
        // in all, and so fails the test against one full turn below.
        turns += std::atan2(cross, dot);
    }
    // A star drawn with one turning direction still goes round more than once.
    return sign != 0 && std::fabs(area) > 0.0 && std::fabs(std::fabs(turns) - 2.0 * M_PI) < 1e-3;
}

// Throws Problem at the first fault. The caller catches it outside its polygon loop, so one bad
// polygon drops the whole body. `index` counts from 1 and serves only the messages.
std::vector<Vec2> readPolygon(pugi::xml_node poly, int index) {
    std::ostringstream where;
    where << "polygon " << index;
    if (std::string(poly.name()) != "array") throw Problem{where.str() + " is not an <array>"};
    std::vector<Vec2> points;
    for (pugi::xml_node pt = poly.first_child(); pt; pt = pt.next_sibling()) {
        if (pt.type() != pugi::node_element) continue;
        std::vector<double> xy;
        if (std::string(pt.name()) == "array") {
            for (pugi::xml_node c = pt.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                const std::optional<double> v = number(c);
                if (!v) {
                    // Emptying the list forces the size test below to fail. Without it, a point of
                    // 1, 2 and a non-number would pass as the pair 1, 2.
                    xy.clear();
                    break;
                }
                xy.push_back(*v);
            }
        }
        if (xy.size() != 2) {
            std::ostringstream s;
            s << where.str() << ", point " << points.size() + 1
              << " is not an <array> of two numbers";
            throw Problem{s.str()};
        }
        points.push_back({static_cast<float>(xy[0]), static_cast<float>(xy[1])});
    }
    if (points.size() < 3) {
        std::ostringstream s;
        s << where.str() << " has " << points.size() << " points; it needs at least 3";
        throw Problem{s.str()};
    }
    if (!isConvex(points)) throw Problem{where.str() + " is not convex"};
    return points;
}

}  // namespace

// Defined here, where Entry is complete: the header only declares it, and the vector of entries
// needs the full type.
ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

bool ShapeCache::addShapesWithFile(const std::string& file) {
    Log& log = Engine::current().log();
    const std::string path = Engine::current().assetPath(file);
    const std::string prefix = "shape file " + file + ": ";

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error) {
        log.write(prefix + "cannot read " + path);
        return false;
    }
    if (!parsed) {
        std::ostringstream s;
        s << prefix << "XML parse error at offset " << parsed.offset << ": "
          << parsed.description();
        log.write(s.str());
        return false;
    }
    const pugi::xml_node top = doc.child("plist").child("dict");
    if (!top) {
        log.write(prefix + "no <plist><dict> at the top");
        return false;
    }
    const pugi::xml_node format = dictValue(top, "format");
    // An empty optional compares unequal to 1.0, so text that is not a number is refused by the
    // same test.
    if (!format || std::string(format.name()) != "integer" || number(format) != 1.0) {
        log.write(prefix +
                  (format ? "key 'format' must be the integer 1" : "missing key 'format'"));
        return false;
    }
    const pugi::xml_node bodies = dictValue(top, "bodies");
    if (!bodies || std::string(bodies.name()) != "dict") {
        log.write(prefix + (bodies ? "key 'bodies' must be a <dict>" : "missing key 'bodies'"));
        return false;
    }

    std::vector<Entry> loaded;
    // Turns false once a body is refused. The others still load, so a false result can go with a
    // usable cache.
    bool allGood = true;
    for (pugi::xml_node key = bodies.first_child(); key; key = key.next_sibling()) {
        if (key.type() != pugi::node_element || std::string(key.name()) != "key") continue;
        Entry entry;
        entry.name = key.child_value();
        try {
            // Only accepted bodies are compared: the first good one keeps the name and later ones
            // are refused, but a name whose first body failed may come again.
            for (const Entry& e : loaded)
                if (e.name == entry.name) throw Problem{"the body appears more than once"};
            pugi::xml_node dict = key.next_sibling();
            while (dict && dict.type() != pugi::node_element) dict = dict.next_sibling();
            if (!dict || std::string(dict.name()) != "dict")
                throw Problem{"its value is not a <dict>"};
            readNumber(dict, "density", 0.0, entry.material.density);
            readNumber(dict, "restitution", 0.0, entry.material.restitution);
            readNumber(dict, "friction", 0.0, entry.material.friction);
            readNumber(dict, "mass", 0.0, entry.mass);
            // readNumber lets 0 through, yet 0 in entry.mass means no override, so a present key
            // must exceed it. The test is on the float: 1e-60 is positive as a double but becomes
            // 0 here.
            if (dictValue(dict, "mass") && !(entry.mass > 0.0f))
                throw Problem{"key 'mass' must be a positive number"};
            readMask(dict, "category", entry.category);
            readMask(dict, "collision", entry.collision);
            readMask(dict, "contact_test", entry.contactTest);
            const pugi::xml_node polys = dictValue(dict, "polygons");
            if (!polys) throw Problem{"missing key 'polygons'"};
            if (std::string(polys.name()) != "array")
                throw Problem{"key 'polygons' must be an <array>"};
            int index = 0;
            for (pugi::xml_node p = polys.first_child(); p; p = p.next_sibling()) {
                if (p.type() != pugi::node_element) continue;
                entry.shapes.push_back({readPolygon(p, ++index)});
            }
            if (entry.shapes.empty()) throw Problem{"key 'polygons' holds no polygon"};
        } catch (const Problem& p) {
            log.write(prefix + "body " + entry.name + ": " + p.what);
            allGood = false;
            continue;
        }
        loaded.push_back(std::move(entry));
    }

    // The returns above leave the earlier file name and entries in place. From here the new set
    // takes over, even if no body was accepted.
    file_ = file;
    entries_ = std::move(loaded);
    return allGood;
}

std::unique_ptr<PhysicsBody> ShapeCache::createBody(const std::string& name) const {
    for (const Entry& e : entries_) {
        if (e.name != name) continue;
        // Starts without polygons and adds them one by one, so a single body carries all shapes of
        // the entry. The caller owns it; the entry stays for further bodies.
        std::unique_ptr<PhysicsBody> body = PhysicsBody::polygons({}, e.material);
        for (const Shape& s : e.shapes) body->addPolygon(s.vertices, e.material);
        body->setCategoryBitmask(e.category);
        body->setCollisionBitmask(e.collision);
        body->setContactTestBitmask(e.contactTest);
        if (e.mass > 0.0f) body->setMass(e.mass);
        return body;
    }
    const std::string file = file_.empty() ? std::string("(none loaded)") : file_;
    Engine::current().log().write("shape file " + file + ": unknown body " + name);
    return nullptr;
}

std::vector<std::string> ShapeCache::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

}  // namespace engine
