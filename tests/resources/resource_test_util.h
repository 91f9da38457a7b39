#pragma once
// What the resource tests share: running an operation with the console
// captured, and the lumps of a set in a form that compares as a whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "platform/console.h"
#include "resources/containers.h"
#include "resources/resource_set.h"
#include "support/container_builders.h"
#include "support/temp_dir.h"

struct Captured {
    int32_t code;
    std::string output;
};

template <typename Operation>
Captured captureConsole(Operation&& operation) {
    consoleCaptureBegin();
    int32_t code = operation();
    std::string output = consoleCaptured();
    consoleCaptureEnd();
    return {code, output};
}

inline Captured appendCaptured(ResourceSet& set, const std::string& fileName) {
    return captureConsole([&] { return appendContainer(set, fileName); });
}

struct LumpRow {
    std::string name;
    uint32_t offset;
    uint32_t size;
    int flags;
    bool operator==(const LumpRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LumpRow& row) {
    return out << "{" << row.name << " @" << row.offset << " +" << row.size << " flags "
               << row.flags << "}";
}

inline std::vector<LumpRow> lumpRows(const ResourceSet& set) {
    std::vector<LumpRow> rows;
    for (const Lump& lump : set.lumps) {
        rows.push_back({poolGetAt(set.names, lump.name), lump.offset, lump.size, lump.flags});
    }
    return rows;
}

// The lump's bytes as loadLump delivers them, with the code it returned.
struct LoadedLump {
    int32_t code;
    std::vector<uint8_t> bytes;
    ByteReader reader;
};

inline LoadedLump loadCaptured(const ResourceSet& set, const std::string& name,
                               std::string* output = nullptr) {
    LoadedLump loaded;
    consoleCaptureBegin();
    loaded.code = loadLump(set, name, loaded.reader);
    if (output)
        *output = consoleCaptured();
    consoleCaptureEnd();
    loaded.bytes = loaded.reader.data;
    return loaded;
}

// Every test of this folder runs inside a fresh current directory: loose
// files are listed there, and containers are named relative to it.
class ContainerTest : public ::testing::Test {
  protected:
    void SetUp() override { resetRunState(); }
    void TearDown() override { releaseResources(set); }

    std::string textOf(const std::string& name) {
        LoadedLump loaded = loadCaptured(set, name);
        EXPECT_EQ(loaded.code, 0) << name;
        return std::string(loaded.bytes.begin(), loaded.bytes.end());
    }

    TempDir dir{/*enter=*/true};
    ResourceSet set;
};

// One faulty container, named after its fault, and the line its reader prints.
struct ReaderFault {
    const char* file;
    std::optional<std::vector<uint8_t>> bytes;  // nullopt: no such file
    int32_t code;
    const char* line;
};

inline void expectFaults(const TempDir& dir, const std::vector<ReaderFault>& faults) {
    for (const ReaderFault& fault : faults) {
        if (fault.bytes) {
            dir.write(fault.file, *fault.bytes);
        }
        ResourceSet set;
        Captured result = appendCaptured(set, fault.file);
        EXPECT_EQ(result.code, fault.code) << fault.file;
        EXPECT_EQ(result.output, fault.line) << fault.file;
        EXPECT_EQ(set.numLumps, 0u) << fault.file;
    }
}
