#include "engine/physics/shape_cache.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <utility>

#include "engine/platform.h"
#include "engine/services/log.h"

namespace engine {
namespace {

// Bounds of what a body may hold (docs/shape-file.md): wide enough for any picture the game
// could show, narrow enough that areas, masses and moments stay finite single floats.
constexpr double kMaxCoordinate = 10000.0;  // units from the anchor, either axis
constexpr double kMaxDensity = 1000.0;      // mass per square unit
constexpr double kMaxMass = 1.0e6;
constexpr double kMaxRestitution = 10.0;
constexpr double kMaxFriction = 100.0;
constexpr double kMaxMask = 4294967295.0;

// What one body of the file becomes.
struct BodyDef {
    std::string name;
    Material material;
    std::uint32_t category = 0xFFFFFFFFu;
    std::uint32_t collision = 0xFFFFFFFFu;
    std::uint32_t contactTest = 0u;
    float mass = 0.0f;  // > 0 overrides the density-based mass
    std::vector<std::vector<Vec2>> polygons;
};

// A step's outcome: its value, or what is wrong, in words.
template <typename T>
class Read {
public:
    // A value reads as success.
    Read(T value) : value_(std::move(value)) {}
    static Read fail(std::string problem) {
        Read r;
        r.problem_ = std::move(problem);
        return r;
    }
    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const std::string& problem() const { return problem_; }
    // The same failure as another step's result.
    template <typename U>
    static Read failWith(const Read<U>& other) {
        return fail(other.problem());
    }

private:
    Read() = default;
    std::optional<T> value_;
    std::string problem_;
};

bool isElement(pugi::xml_node n, const char* name) {
    return n.type() == pugi::node_element && std::string(n.name()) == name;
}

// The next element after `n`, skipping comments and text.
pugi::xml_node nextElement(pugi::xml_node n) {
    pugi::xml_node v = n.next_sibling();
    while (v && v.type() != pugi::node_element) v = v.next_sibling();
    return v;
}

// The value element that follows <key>name</key> in a plist <dict>, or an empty node.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (isElement(n, "key") && std::string(n.child_value()) == name) return nextElement(n);
    }
    return {};
}

// A <real> or <integer> element as a finite number; nothing for any other element or text.
std::optional<double> number(pugi::xml_node n) {
    const std::string kind = n.name();
    if (kind != "real" && kind != "integer") return std::nullopt;
    const char* text = n.child_value();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || errno != 0 || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

std::string text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// An optional number key: absent gives `fallback`; present, a number from `least` to `most`
// (above `least` when `aboveLeast`).
Read<float> numberKey(pugi::xml_node dict, const char* key, float fallback, double least,
                      double most, bool aboveLeast = false) {
    const pugi::xml_node v = dictValue(dict, key);
    if (!v) return fallback;
    const std::optional<double> x = number(v);
    const bool low = x && (aboveLeast ? *x <= least : *x < least);
    if (!x || low || *x > most) {
        return Read<float>::fail(std::string("key '") + key + "' must be a number " +
                                 (aboveLeast ? "above " : "from ") + text(least) +
                                 (aboveLeast ? " up to " : " to ") + text(most));
    }
    return static_cast<float>(*x);
}

// An optional bitmask key: an <integer> from 0 to 4294967295.
Read<std::uint32_t> maskKey(pugi::xml_node dict, const char* key, std::uint32_t fallback) {
    const pugi::xml_node v = dictValue(dict, key);
    if (!v) return fallback;
    const std::optional<double> x = number(v);
    if (!isElement(v, "integer") || !x || *x < 0.0 || *x > kMaxMask || std::floor(*x) != *x) {
        return Read<std::uint32_t>::fail(std::string("key '") + key +
                                         "' must be an integer from 0 to 4294967295");
    }
    return static_cast<std::uint32_t>(*x);
}

// Convex (collinear points allowed), simple and with area, in either winding.
bool isConvex(const std::vector<Vec2>& p) {
    const std::size_t n = p.size();
    int sign = 0;
    double area = 0.0, turns = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        const int s = cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) return false;
        if (s != 0) sign = s;
        area += double(a.x) * b.y - double(b.x) * a.y;
        const double dot = double(b.x - a.x) * (c.x - b.x) + double(b.y - a.y) * (c.y - b.y);
        turns += std::atan2(cross, dot);
    }
    // A star drawn with one turning direction still goes round more than once.
    return sign != 0 && std::fabs(area) > 0.0 && std::fabs(std::fabs(turns) - 2.0 * M_PI) < 1e-3;
}

// One point: an <array> of exactly two numbers.
std::optional<std::pair<double, double>> readPoint(pugi::xml_node pt) {
    if (!isElement(pt, "array")) return std::nullopt;
    std::vector<double> xy;
    for (pugi::xml_node c = pt.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::optional<double> v = number(c);
        if (!v || xy.size() == 2) return std::nullopt;
        xy.push_back(*v);
    }
    if (xy.size() != 2) return std::nullopt;
    return std::make_pair(xy[0], xy[1]);
}

// Polygon `index` (from 1): an <array> of at least three points within the coordinate bounds,
// convex.
Read<std::vector<Vec2>> readPolygon(pugi::xml_node poly, int index) {
    using Result = Read<std::vector<Vec2>>;
    const std::string where = "polygon " + std::to_string(index);
    if (!isElement(poly, "array")) return Result::fail(where + " is not an <array>");
    std::vector<Vec2> points;
    for (pugi::xml_node pt = poly.first_child(); pt; pt = pt.next_sibling()) {
        if (pt.type() != pugi::node_element) continue;
        const std::string point = where + ", point " + std::to_string(points.size() + 1);
        const auto xy = readPoint(pt);
        if (!xy) return Result::fail(point + " is not an <array> of two numbers");
        if (std::fabs(xy->first) > kMaxCoordinate || std::fabs(xy->second) > kMaxCoordinate) {
            return Result::fail(point + " lies beyond " + text(kMaxCoordinate) +
                                " units of the anchor");
        }
        points.push_back({static_cast<float>(xy->first), static_cast<float>(xy->second)});
    }
    if (points.size() < 3) {
        return Result::fail(where + " has " + std::to_string(points.size()) +
                            " points; it needs at least 3");
    }
    if (!isConvex(points)) return Result::fail(where + " is not convex");
    return points;
}

// The required key 'polygons': an <array> holding at least one polygon.
Read<std::vector<std::vector<Vec2>>> readPolygons(pugi::xml_node dict) {
    using Result = Read<std::vector<std::vector<Vec2>>>;
    const pugi::xml_node polys = dictValue(dict, "polygons");
    if (!polys) return Result::fail("missing key 'polygons'");
    if (!isElement(polys, "array")) return Result::fail("key 'polygons' must be an <array>");
    std::vector<std::vector<Vec2>> out;
    for (pugi::xml_node p = polys.first_child(); p; p = p.next_sibling()) {
        if (p.type() != pugi::node_element) continue;
        auto polygon = readPolygon(p, static_cast<int>(out.size()) + 1);
        if (!polygon) return Result::failWith(polygon);
        out.push_back(std::move(*polygon));
    }
    if (out.empty()) return Result::fail("key 'polygons' holds no polygon");
    return out;
}

// The material keys, each optional, within their bounds.
Read<Material> readMaterial(pugi::xml_node dict) {
    const Material fallback;
    auto density = numberKey(dict, "density", fallback.density, 0.0, kMaxDensity);
    if (!density) return Read<Material>::failWith(density);
    auto restitution = numberKey(dict, "restitution", fallback.restitution, 0.0, kMaxRestitution);
    if (!restitution) return Read<Material>::failWith(restitution);
    auto friction = numberKey(dict, "friction", fallback.friction, 0.0, kMaxFriction);
    if (!friction) return Read<Material>::failWith(friction);
    Material m;
    m.density = *density;
    m.restitution = *restitution;
    m.friction = *friction;
    return m;
}

// The body named `name`, whose value element is `value`.
Read<BodyDef> readBody(const std::string& name, pugi::xml_node value) {
    if (!isElement(value, "dict")) return Read<BodyDef>::fail("its value is not a <dict>");
    BodyDef body;
    body.name = name;
    auto material = readMaterial(value);
    if (!material) return Read<BodyDef>::failWith(material);
    body.material = *material;
    auto mass = numberKey(value, "mass", 0.0f, 0.0, kMaxMass, true);
    if (!mass) return Read<BodyDef>::failWith(mass);
    body.mass = *mass;
    for (auto [key, out] : {std::pair<const char*, std::uint32_t*>{"category", &body.category},
                            {"collision", &body.collision},
                            {"contact_test", &body.contactTest}}) {
        auto mask = maskKey(value, key, *out);
        if (!mask) return Read<BodyDef>::failWith(mask);
        *out = *mask;
    }
    auto polygons = readPolygons(value);
    if (!polygons) return Read<BodyDef>::failWith(polygons);
    body.polygons = std::move(*polygons);
    return body;
}

// The file as a whole: a <plist><dict> with the integer 'format' 1 and a <dict> of 'bodies'.
Read<pugi::xml_node> findBodies(const pugi::xml_document& doc) {
    const pugi::xml_node top = doc.child("plist").child("dict");
    if (!top) return Read<pugi::xml_node>::fail("no <plist><dict> at the top");
    const pugi::xml_node format = dictValue(top, "format");
    if (!format) return Read<pugi::xml_node>::fail("missing key 'format'");
    if (!isElement(format, "integer") || number(format) != 1.0) {
        return Read<pugi::xml_node>::fail("key 'format' must be the integer 1");
    }
    const pugi::xml_node bodies = dictValue(top, "bodies");
    if (!bodies) return Read<pugi::xml_node>::fail("missing key 'bodies'");
    if (!isElement(bodies, "dict"))
        return Read<pugi::xml_node>::fail("key 'bodies' must be a <dict>");
    return bodies;
}

// What pugixml's answer means for the file's text; nothing when it parsed.
std::optional<std::string> parseProblem(const pugi::xml_parse_result& parsed) {
    if (!parsed) {
        std::ostringstream s;
        s << "XML parse error at offset " << parsed.offset << ": " << parsed.description();
        return s.str();
    }
    return std::nullopt;
}

}  // namespace

struct ShapeCache::Entry : BodyDef {};

ShapeCache::ShapeCache(Platform& platform, Log& log, std::string assetsDir)
    : platform_(&platform), log_(&log), assetsDir_(std::move(assetsDir)) {}
ShapeCache::~ShapeCache() = default;

bool ShapeCache::addShapesWithFile(const std::string& file) {
    std::string bytes;
    if (!platform_->readAsset(file, bytes)) {
        // Named as the file below the asset folder, as the player would look for it.
        const std::string where = assetsDir_.empty() ? file : assetsDir_ + "/" + file;
        log_->write("shape file " + file + ": cannot read " + where);
        return false;
    }
    return loadText(bytes, file);
}

bool ShapeCache::loadText(const std::string& text, const std::string& name) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (const auto problem = parseProblem(parsed)) {
        log_->write("shape file " + name + ": " + *problem);
        return false;
    }
    return load(doc, name);
}

bool ShapeCache::load(const pugi::xml_document& doc, const std::string& name) {
    Log& log = *log_;
    const std::string prefix = "shape file " + name + ": ";
    auto bodies = findBodies(doc);
    if (!bodies) {
        log.write(prefix + bodies.problem());
        return false;
    }

    std::vector<Entry> loaded;
    bool allGood = true;
    for (pugi::xml_node key = (*bodies).first_child(); key; key = key.next_sibling()) {
        if (!isElement(key, "key")) continue;
        const std::string bodyName = key.child_value();
        bool seen = false;
        for (const Entry& e : loaded) seen = seen || e.name == bodyName;
        auto body = seen ? Read<BodyDef>::fail("the body appears more than once")
                         : readBody(bodyName, nextElement(key));
        if (!body) {
            log.write(prefix + "body " + bodyName + ": " + body.problem());
            allGood = false;
            continue;
        }
        loaded.push_back(Entry{std::move(*body)});
    }

    file_ = name;
    entries_ = std::move(loaded);
    return allGood;
}

std::unique_ptr<PhysicsBody> ShapeCache::createBody(const std::string& name) const {
    for (const Entry& e : entries_) {
        if (e.name != name) continue;
        std::unique_ptr<PhysicsBody> body = PhysicsBody::polygons({}, e.material);
        for (const std::vector<Vec2>& polygon : e.polygons) body->addPolygon(polygon, e.material);
        body->setCategoryBitmask(e.category);
        body->setCollisionBitmask(e.collision);
        body->setContactTestBitmask(e.contactTest);
        if (e.mass > 0.0f) body->setMass(e.mass);
        return body;
    }
    const std::string file = file_.empty() ? std::string("(none loaded)") : file_;
    log_->write("shape file " + file + ": unknown body " + name);
    return nullptr;
}

std::vector<std::string> ShapeCache::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

}  // namespace engine
