#pragma once
// What the Scanner's connection looked up for the files before, in its open transaction.
// The files of one folder share their root, and mostly their artist, album and year, so a
// rescan that asks again for each of them spends most of its statements on answers it
// already has. The answers hold only while the transaction is open: no other connection
// can write meanwhile, and the store forgets them at every commit and rollback (a clean-up
// in between may delete a text, the user side may add or remove a root).
#include <string>

class ScanMemo {
public:
    enum Kind { kArtist, kAlbum, kYear, kKinds };

    virtual ~ScanMemo() = default;

    // The id kept for the text of that kind, or 0.
    int Find(int kind, const char* text) const {
        const Entry& e = values_[kind];
        return text && e.id != 0 && e.text == text ? e.id : 0;
    }
    // A failed lookup (0) is never kept: the next file asks again.
    void Keep(int kind, const char* text, int id) {
        if (!text || id == 0) return;
        values_[kind].text = text;
        values_[kind].id = id;
    }
    // The root of the files directly in folder; false when it is not known yet.
    bool FindRoot(const std::string& folder, int* root) const {
        if (!rootKnown_ || folder != rootFolder_) return false;
        *root = root_;
        return true;
    }
    void KeepRoot(const std::string& folder, int root) {
        rootFolder_ = folder;
        root_ = root;
        rootKnown_ = true;
    }
    void Clear() {
        for (Entry& e : values_) e.id = 0;
        rootKnown_ = false;
    }

private:
    struct Entry {
        std::string text;
        int id = 0;
    };
    Entry values_[kKinds];
    std::string rootFolder_;
    int root_ = 0;
    bool rootKnown_ = false;
};
