#include "record/xmldoc.h"

#include "platform/core/replacefile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <cerrno>
#include <cstdio>
#include <sstream>

void CXmlDoc::CreateDocument() {
    m_doc.reset();
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
    m_added.clear();
    auto decl = m_doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
}

void CXmlDoc::CreateRoot(const std::string& name, const std::string& ns) {
    m_root = m_doc.append_child(name.c_str());
    if (!ns.empty())
        m_root.append_attribute("xmlns") = ns.c_str();
}

void CXmlDoc::AddElement(const std::string& name, const std::string& value) {
    if (m_root.empty()) // a history that could not be read: start a new one
        CreateRoot("ArrayOfRecord", "");
    m_current = m_root.append_child(name.c_str());
    m_added.push_back(m_current);
    if (!value.empty())
        m_current.append_child(pugi::node_pcdata).set_value(value.c_str());
}

void CXmlDoc::AddSubElement(const std::string& name, const std::string& value) {
    if (m_current.empty())
        return;
    auto child = m_current.append_child(name.c_str());
    child.append_child(pugi::node_pcdata).set_value(value.c_str());
}

bool CXmlDoc::Save(const std::string& path) {
    // Two runs of the program may share the history: each adds its own entries to what the file
    // holds now, one run at a time.
    QLockFile lock(QString::fromStdString(path + ".lock"));
    // Without the lock (a folder that takes no lock file) the save goes on alone.
    lock.tryLock(10000);
    pugi::xml_document current;
    bool merged = false;
    if (m_strDamagedFile != path) {
        const auto result = current.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration);
        if (result && current.document_element()) {
            for (const pugi::xml_node& entry : m_added)
                current.document_element().append_copy(entry);
            merged = true;
        } else if (QFile::exists(QString::fromStdString(path))) {
            m_strDamagedFile = path; // damaged since it was read: kept aside like one read damaged
        }
    }
    const pugi::xml_document& whole = merged ? current : m_doc;
    std::ostringstream out;
    whole.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    platform::files::ReplaceFile file(path);
    if (!file.Open() || !file.Write(out.str()))
        return false;
    if (!m_strDamagedFile.empty() && m_strDamagedFile == path) {
        // The new history is whole in its temporary file before the unreadable one is copied
        // aside, and the copy is whole before the new one replaces it: at no moment is there
        // no history, nor is the unreadable one lost.
        std::string damaged;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[16384];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                damaged.append(buffer, n);
            const bool failed = std::ferror(f) != 0;
            std::fclose(f);
            if (failed || !platform::files::WriteFileReplacing(path + ".bad", damaged))
                return false;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    if (!file.Commit())
        return false;
    m_strDamagedFile.clear();
    if (merged) {
        const bool lastAdded = !m_added.empty() && m_current == m_added.back();
        m_doc.reset(current);
        m_root = m_doc.document_element();
        m_current = lastAdded ? m_root.last_child() : pugi::xml_node();
    }
    m_added.clear();
    return true;
}

bool CXmlDoc::Load(const std::string& path) {
    m_doc.reset();
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
    m_added.clear();
    const auto result = m_doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (result) {
        m_root = m_doc.document_element();
        if (!m_root.empty())
            return true;
    }
    if (QFile::exists(QString::fromStdString(path)))
        m_strDamagedFile = path;
    CreateDocument();
    CreateRoot("ArrayOfRecord", "");
    return false;
}

int CXmlDoc::EntryCount() const {
    int n = 0;
    for (auto child = m_root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++n;
    return n;
}
