#pragma once
// What the resource tests share: running an operation with the console
// captured, and the lumps of a set in a form that compares as a whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "resources/gob.h"
#include "resources/grp.h"
#include "resources/pak.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "resources/rff.h"
#include "resources/wad.h"
#include "support/captured_test.h"
#include "support/container_builders.h"
#include "support/temp_dir.h"

struct Captured {
    int32_t code;
    std::string output;
};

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

// One faulty container, named after its fault, and the line its reader prints.
struct ReaderFault {
    const char* file;
    std::optional<std::vector<uint8_t>> bytes;  // nullopt: no such file
    int32_t code;
    const char* line;
};

// Every test of this folder runs inside a fresh current directory: loose
// files are listed there, and containers are named relative to it.
class ContainerTest : public CapturedTest {
  protected:
    void TearDown() override {
        releaseResources(set);
        CapturedTest::TearDown();
    }

    // The code of one operation and what it printed.
    template <typename Operation>
    static Captured captureConsole(Operation&& operation) {
        restartCapture();
        int32_t code = operation();
        return {code, consoleCaptured()};
    }

    static Captured appendCaptured(ResourceSet& set, const std::string& fileName) {
        return captureConsole([&] { return appendContainer(set, fileName); });
    }

    static LoadedLump loadCaptured(const ResourceSet& set, const std::string& name,
                                   std::string* output = nullptr) {
        LoadedLump loaded;
        Captured run = captureConsole([&] { return loadLump(set, name, loaded.reader); });
        loaded.code = run.code;
        if (output)
            *output = run.output;
        loaded.bytes = loaded.reader.data;
        return loaded;
    }

    std::string textOf(const std::string& name) {
        LoadedLump loaded = loadCaptured(set, name);
        EXPECT_EQ(loaded.code, 0) << name;
        return std::string(loaded.bytes.begin(), loaded.bytes.end());
    }

    // Each fault's file written into the directory and appended to a set of
    // its own, which must stay empty.
    void expectFaults(const std::vector<ReaderFault>& faults) {
        for (const ReaderFault& fault : faults) {
            if (fault.bytes) {
                dir.write(fault.file, *fault.bytes);
            }
            ResourceSet one;
            Captured result = appendCaptured(one, fault.file);
            EXPECT_EQ(result.code, fault.code) << fault.file;
            EXPECT_EQ(result.output, fault.line) << fault.file;
            EXPECT_EQ(one.numLumps, 0u) << fault.file;
        }
    }

    TempDir dir{/*enter=*/true};
    ResourceSet set;
};
