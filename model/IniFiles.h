#pragma once
// A settings file held in memory: sections of key=value lines, names compared without case,
// order kept as read and as added. Values are single-byte text, kept as bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace zkt {

class TMemIniFile {
public:
    // Reads the file when it exists and can be read; otherwise starts empty.
    explicit TMemIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    // Decimal or "$"/"0x" hexadecimal; the default when missing or not a number.
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def) const;
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    // "0" is false, any other number true; the default when missing or not a number.
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // Written with "." whatever the locale; "," is accepted on reading.
    double ReadFloat(const std::string& section, const std::string& ident, double def) const;
    void WriteFloat(const std::string& section, const std::string& ident, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // the keys, in order
    std::vector<std::string> ReadSections() const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

    // The whole file as text, and the write-back; UpdateFile raises EFOpenError or EWriteError.
    std::string Text() const;
    void UpdateFile() const;

private:
    struct Entry {
        std::string Key;
        std::string Value;
    };
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
    };

    template <typename Self>
    static auto FindSection(Self& self, const std::string& name) -> decltype(&self.sections_[0]);
    template <typename Self>
    static auto FindEntry(Self& self, const std::string& section, const std::string& ident)
        -> decltype(&self.sections_[0].Entries[0]);
    Section& SectionFor(const std::string& name);
    void Parse(const std::string& text);

    std::string fileName_;
    std::vector<Section> sections_;
};

}  // namespace zkt
