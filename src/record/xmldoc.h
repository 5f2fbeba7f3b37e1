#pragma once
// The test history Record.xml: a root "ArrayOfRecord" with one "Record" element per test and its
// values as child elements in a fixed order.
#include <pugixml.hpp>
#include <string>
#include <vector>

class CXmlDoc {
public:
    CXmlDoc() = default;
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // A new empty document with the declaration version='1.0'.
    void CreateDocument();
    // Creates the root element (a namespace, when given, becomes its xmlns attribute).
    void CreateRoot(const std::string& name, const std::string& ns);
    // Appends an element with a text value to the root and makes it the current entry.
    void AddElement(const std::string& name, const std::string& value);
    // Appends an element with a text value to the current entry.
    void AddSubElement(const std::string& name, const std::string& value);
    // Writes the history (UTF-8) through a temporary file renamed over the old one. The entries
    // added since the last load or save go after those the file holds at the moment of the save,
    // so that entries another program run saved in the meantime stay in it.
    bool Save(const std::string& path);
    // Loads a file. A file that cannot be parsed starts a new, empty history in memory so that
    // entries added later are kept; the damaged file is kept as "<path>.bad" by the next Save
    // instead of being overwritten. Returns whether the file was read.
    bool Load(const std::string& path);

    bool HasRoot() const { return !m_root.empty(); }
    int EntryCount() const;
    const pugi::xml_document& Document() const { return m_doc; }

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
    pugi::xml_node m_current;
    std::vector<pugi::xml_node> m_added; // entries not yet saved
    std::string m_strDamagedFile;
};
