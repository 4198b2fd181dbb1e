#pragma once

// Test helpers for the scanner and the ZIP lister: a recording scan host, temporary fixture
// trees on the real file system, and builders for hand-made archive bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/scan_state.h"
#include "platform/text/failure_text.h"
#include "support/temp_dir.h"

namespace korvanex::testing {

// Records what a scan does to its surroundings. Can play the read-CD window's cancel button
// at a given event: clear the running flag and, like the window, empty lines, tree and count.
class FakeScanHost : public ScanHost {
public:
    struct Node {
        TreeNode parent = kNoNode;
        std::string text;
        bool expanded = false;
    };

    explicit FakeScanHost(ScanState& state) : m_state(state) {}

    // Cancel when the n-th event processing (1-based) runs; keepLines leaves the state as it
    // is, so a test can see what was added before the cancel.
    void cancelAtEvent(int n, bool keepLines = false) {
        m_cancelAt = n;
        m_keepOnCancel = keepLines;
    }

    TreeNode addTreeNode(TreeNode parent, const std::string& text) override {
        noteCallAfterCancel();
        nodes.push_back(Node{parent, text, false});
        return nodes.size();
    }
    void expandTreeNode(TreeNode node) override {
        noteCallAfterCancel();
        ASSERT_TRUE(node != kNoNode && node <= nodes.size()) << "expand of unknown node";
        nodes[node - 1].expanded = true;
        for (TreeNode child = 1; child <= nodes.size(); ++child) {
            if (nodes[child - 1].parent == node)
                expandTreeNode(child);
        }
    }
    TreeNode treeNodeParent(TreeNode node) override {
        noteCallAfterCancel();
        if (node == kNoNode || node > nodes.size()) {
            ADD_FAILURE() << "parent of unknown node";
            return kNoNode;
        }
        return nodes[node - 1].parent;
    }
    void setStatusLine(const std::string& text) override {
        noteCallAfterCancel();
        statusLines.push_back(text);
    }
    void processPendingEvents() override {
        ++events;
        if (events == m_cancelAt) {
            cancelled = true;
            m_state.running = false;
            if (!m_keepOnCancel) {
                m_state.clearLines();
                m_state.foundFiles = 0;
                nodes.clear();
            }
        }
    }
    void showError(const Failure& failure) override { errors.push_back(failureText(failure)); }

    std::vector<Node> nodes;  // node n is nodes[n - 1]
    std::vector<std::string> statusLines;
    std::vector<std::string> errors;
    int events = 0;
    bool cancelled = false;
    int callsAfterCancel = 0;  // tree or status calls made after the cancel

private:
    void noteCallAfterCancel() {
        if (cancelled)
            ++callsAfterCancel;
    }

    ScanState& m_state;
    int m_cancelAt = -1;
    bool m_keepOnCancel = false;
};

// Runs a shell command in `folder`; fails the test when it does not succeed.
inline void runIn(const std::string& folder, const std::string& command) {
    const std::string line = "cd '" + folder + "' && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// Catalogue line as a marker byte and its text, for readable comparisons.
inline std::string line(char marker, const std::string& text) {
    return std::string(1, marker) + text;
}

// Little-endian pieces of hand-made archives.
inline std::string le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
inline std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A local file header for `name` followed by `data`; compressedSize defaults to data's length.
inline std::string localHeader(const std::string& name, const std::string& data = "",
                               std::int64_t compressedSize = -1, const std::string& extra = "",
                               std::int32_t nameLength = -1) {
    const auto size =
        static_cast<std::uint32_t>(compressedSize < 0 ? std::int64_t(data.size()) : compressedSize);
    const auto nameLen =
        static_cast<std::uint16_t>(nameLength < 0 ? std::int32_t(name.size()) : nameLength);
    return std::string("PK\x03\x04", 4) + le16(10) + le16(0) + le16(0) + le16(0) + le16(0) +
           le32(0) + le32(size) + le32(size) + le16(nameLen) +
           le16(static_cast<std::uint16_t>(extra.size())) + name + extra + data;
}
// A central directory file header (only its signature matters to the walk) and an end record.
inline std::string centralHeader(const std::string& name) {
    return std::string("PK\x01\x02", 4) + std::string(42, '\0') + name;
}
inline std::string endRecord() {
    return std::string("PK\x05\x06", 4) + std::string(18, '\0');
}

}  // namespace korvanex::testing
