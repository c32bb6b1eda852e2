// The settings store holding a URL history of 1,000 to 20,000 entries, as another program may
// leave it: what the link dialog does with it, reading the sixteen entries it keeps when it
// opens and writing them back in one write on OK. Both should grow with the store's size only.
#include <benchmark/benchmark.h>

#include "FileSystem.h"
#include "Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const WCHAR kKey[] = u"Software\\TierdropHost\\tierdrop-host\\URL_History";

// A folder of this run's own for the store, removed when the run ends.
struct Folder {
    std::string path;
    Folder()
    {
        char name[] = "/tmp/td-bench-settings-XXXXXX";
        path = ::mkdtemp(name);
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        std::filesystem::create_directories(path + "/tierdrop");
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

void WriteStore(int entries)
{
    std::ofstream out(TheFolder().path + "/tierdrop/hkcu.ini", std::ios::trunc);
    out << "[Software]\n";
    for (int i = 0; i < entries; ++i)
        out << "TierdropHost\\tierdrop-host\\URL_History\\URL_History" << i << "=http://e.example/page" << i << "|\n";
}

CString Name(int i)
{
    CString name;
    name.Format(u"URL_History%d", i);
    return name;
}

// The link dialog opening: the key opened, its sixteen entries read.
bool Open(HKEY& key)
{
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    std::vector<CString> names;
    for (int i = 0; i < 16; ++i)
        names.push_back(Name(i));
    std::vector<std::optional<CString>> values;
    return TdRegQueryStringValues(key, names, values) == ERROR_SUCCESS && values.back();
}

// OK: the sixteen entries written back.
bool Ok(HKEY key)
{
    std::vector<std::pair<CString, CString>> values;
    for (int i = 0; i < 16; ++i)
        values.emplace_back(Name(i), u"http://e.example/saved|");
    return TdRegSetStringValues(key, values) == ERROR_SUCCESS;
}

void DialogOpens(benchmark::State& state)
{
    WriteStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        HKEY key = nullptr;
        if (!Open(key))
            state.SkipWithError("cannot read the history");
        RegCloseKey(key);
    }
}

void DialogOk(benchmark::State& state)
{
    WriteStore(static_cast<int>(state.range(0)));
    HKEY key = nullptr;
    if (!Open(key))
        state.SkipWithError("cannot read the history");
    for (auto _ : state)
        if (!Ok(key))
            state.SkipWithError("cannot write the history");
    RegCloseKey(key);
}

BENCHMARK(DialogOpens)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogOk)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
