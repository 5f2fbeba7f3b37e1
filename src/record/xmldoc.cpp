#include "record/xmldoc.h"

#include "platform/core/replacefile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <sstream>

void CXmlDoc::CreateDocument() {
    m_doc.reset();
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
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
    std::ostringstream out;
    m_doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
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
    return true;
}

bool CXmlDoc::Load(const std::string& path) {
    m_doc.reset();
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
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
