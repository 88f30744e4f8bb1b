// GET /api/top under a crowd: tiltorbit-scores (SQLite, and PostgreSQL when installed) against
// nginx from Debian serving the very same JSON as a file, each on the same cores, in one run.
//   cmake --build build --target scores_bench && ./build/bench/scores/tiltorbit_top_bench
//       [--cores 2,3] [--load-cores 8,9,10,11] [--seconds 10] [--connections 200]
// Reports answers a second (and the server's share of nginx's), p50 and p99 latency at
// 200 keep-alive connections, from a load generator of our own (load_generator.h) on other cores.
#include <dirent.h>
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/scores/load_generator.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;

std::vector<int> parseCores(const std::string& text) {
    std::vector<int> cores;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t comma = text.find(',', from);
        cores.push_back(std::atoi(text.substr(from, comma - from).c_str()));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return cores;
}

cpu_set_t setOf(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores) CPU_SET(c, &set);
    return set;
}

// Every thread of process `pid` onto `cores`.
void pin(pid_t pid, const std::vector<int>& cores) {
    const cpu_set_t set = setOf(cores);
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(tasks.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        const int tid = std::atoi(e->d_name);
        if (tid > 0) sched_setaffinity(tid, sizeof set, &set);
    }
    closedir(d);
}

void seed(int port, int games) {
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < games; ++i) {
        const std::string body =
            json{{"name", "player " + std::to_string(i % 97)},
                 {"mode", 0},
                 {"replay", scores_test::fakeReplay(0, (i * 37) % 500, std::to_string(i))}}
                .dump();
        auto r = c.Post("/api/scores", body, "application/json");
        if (!r || r->status != 201) {
            std::fprintf(stderr, "seeding failed at game %d\n", i);
            std::exit(1);
        }
    }
}

// nginx serving `file` at /api/top, one worker a core, pinned to `cores`.
class StaticNginx {
public:
    StaticNginx(const std::string& prefix, const std::string& file, const std::vector<int>& cores) {
        port_ = scores_test::freePort();
        writeFile(prefix + "/nginx.conf",
                  std::string(geteuid() == 0 ? "user root;\n" : "") + "worker_processes " +
                      std::to_string(cores.size()) + ";\npid " + prefix +
                      "/nginx.pid;\nerror_log " + prefix +
                      "/error.log;\nevents { worker_connections 4096; }\nhttp {\n"
                      "access_log off;\nclient_body_temp_path " +
                      prefix + ";\nproxy_temp_path " + prefix + ";\nfastcgi_temp_path " + prefix +
                      ";\nuwsgi_temp_path " + prefix + ";\nscgi_temp_path " + prefix +
                      ";\nkeepalive_requests 1000;\n"
                      "server {\nlisten 127.0.0.1:" +
                      std::to_string(port_) +
                      " backlog=1024;\n"
                      "location = /api/top {\ndefault_type application/json;\nalias " +
                      file + ";\n}\n}\n}\n");
        pid_ = fork();
        if (pid_ == 0) {
            const cpu_set_t set = setOf(cores);
            sched_setaffinity(0, sizeof set, &set);
            execl("/usr/sbin/nginx", "nginx", "-p", prefix.c_str(), "-c",
                  (prefix + "/nginx.conf").c_str(), "-g", "daemon off;",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            httplib::Client c("127.0.0.1", port_);
            if (auto r = c.Get("/api/top")) {
                if (r->status == 200) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::fprintf(stderr, "nginx did not start: %s\n", readFile(prefix + "/error.log").c_str());
        std::exit(1);
    }
    ~StaticNginx() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Measured {
    std::string what;
    bench::LoadResult r;
};

bench::LoadResult measure(int port, const bench::LoadDef& base) {
    bench::LoadDef warm = base;
    warm.port = port;
    warm.seconds = 1;
    bench::runLoad(warm);
    bench::LoadDef def = base;
    def.port = port;
    return bench::runLoad(def);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> cores = {2, 3};
    std::vector<int> loadCores = {8, 9, 10, 11};
    bench::LoadDef load;
    load.target = "/api/top?mode=0&limit=10";
    load.seconds = 10;
    load.requests = 5000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--cores")
            cores = parseCores(argv[i + 1]);
        else if (flag == "--load-cores")
            loadCores = parseCores(argv[i + 1]);
        else if (flag == "--seconds")
            load.seconds = std::atof(argv[i + 1]);
        else if (flag == "--connections")
            load.connections = std::atoi(argv[i + 1]);
    }
    load.cpus = loadCores;
    load.threads = static_cast<int>(loadCores.size());
    if (access("/usr/sbin/nginx", X_OK) != 0) {
        std::fprintf(stderr, "nginx is not installed (scripts/setup.sh)\n");
        return 1;
    }
    TempDir dir;
    const std::vector<std::string> common = {"--rate",       "0",
                                             "--threads",    std::to_string(load.connections + 56),
                                             "--per-client", std::to_string(load.connections + 56)};
    std::vector<std::pair<std::string, std::string>> databases = {
        {"SQLite", "sqlite:" + dir.file("s.sqlite")}};
    if (scores_test::postgres() != nullptr) {
        databases.push_back({"PostgreSQL", scores_test::newDatabase("postgresql", dir.path())});
    }
    std::vector<Measured> results;
    std::string body;
    for (const auto& [name, db] : databases) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--db", db});
        scores_test::ServerProcess server(TILT_SCORES_FAKE, args, dir.file(name + ".log"));
        seed(server.port(), 500);
        if (body.empty()) {
            httplib::Client c("127.0.0.1", server.port());
            body = c.Get(load.target)->body;
        }
        pin(server.pid(), cores);
        results.push_back({"tiltorbit-scores, " + name, measure(server.port(), load)});
    }
    writeFile(dir.file("top.json"), body);
    {
        StaticNginx nginx(dir.path(), dir.file("top.json"), cores);
        results.insert(results.begin(),
                       {"nginx, the same JSON as a file", measure(nginx.port(), load)});
    }
    std::printf("GET %s (%zu bytes), %d keep-alive connections, %.0f s each, servers on cores",
                load.target.c_str(), body.size(), load.connections, load.seconds);
    for (int c : cores) std::printf(" %d", c);
    std::printf(", load on");
    for (int c : loadCores) std::printf(" %d", c);
    std::printf("\n%-36s %12s %9s %9s %9s %9s %9s\n", "server", "answers/s", "of nginx", "p50 ms",
                "p99 ms", "max ms", "failed");
    for (const Measured& m : results) {
        std::printf("%-36s %12.0f %9.2f %9.2f %9.2f %9.1f %9ld\n", m.what.c_str(), m.r.perSecond,
                    m.r.perSecond / results[0].r.perSecond, m.r.p50, m.r.p99, m.r.max,
                    m.r.failures);
    }
    std::printf("goal: at least 0.50 of nginx, p99 under 50 ms\n");
    return 0;
}
