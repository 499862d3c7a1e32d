/*
 * Computes the invoice hash and reads texts at an XPath, using libxml2. Each public function
 * parses its own copy of the text into a tree owned by a unique_ptr with a libxml deleter. It then
 * builds an XPath context with the UBL and signature prefixes bound, and evaluates, so every
 * libxml object is freed on return or on a throw. canonicalWithoutSignature cuts out the three
 * signature-related elements and dumps the rest as C14N 1.1, and invoiceHash hashes that output.
 */
#include "einvoice/Hash.h"
#include "einvoice/UblNames.h"
#include <QCryptographicHash>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>
#include <stdexcept>

namespace kv::einvoice {

namespace {

// The deleters hand ownership to std::unique_ptr, so each libxml object is released on every exit
// path, exceptions included.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct XPathContextFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
using Context = std::unique_ptr<xmlXPathContext, XPathContextFree>;
using Result = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

Doc parse(const QByteArray& xml)
{
    // The 256 MiB cap also keeps the length within the int that xmlReadMemory takes.
    if (xml.size() > 256 * 1024 * 1024) throw std::runtime_error("the XML document is too large");
    // No network, no entity expansion, no DTD loading: the text may come from a file anyone wrote.
    xmlDoc* d = xmlReadMemory(xml.constData(), int(xml.size()), "invoice.xml", "UTF-8", XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    // Warnings and errors are silenced, so a null tree is the only sign of failure.
    if (!d) throw std::runtime_error("the XML document is not well-formed");
    return Doc(d);
}

Context context(xmlDoc* d)
{
    Context c(xmlXPathNewContext(d));
    if (!c) throw std::bad_alloc();
    // These bindings serve the XPaths evaluated in this file, and those of xpathTexts callers.
    const std::pair<const char*, const char*> ns[] = {
        {"inv", KV_UBL_XSD("Invoice")},
        {"ext", KV_UBL_XSD("CommonExtensionComponents")},
        {"cac", KV_UBL_XSD("CommonAggregateComponents")},
        {"cbc", KV_UBL_XSD("CommonBasicComponents")},
        {"sig", KV_UBL_XSD("CommonSignatureComponents")},
        {"sac", KV_UBL_XSD("SignatureAggregateComponents")},
        {"sbc", KV_UBL_XSD("SignatureBasicComponents")},
        {"ds", "http://www.w3.org/2000/09/xmldsig#"},
        {"xades", "http://uri.etsi.org/01903/v1.3.2#"},
    };
    for (const auto& [prefix, uri] : ns)
        xmlXPathRegisterNs(c.get(), BAD_CAST prefix, BAD_CAST uri);
    return c;
}

Result evaluate(xmlXPathContext* c, const char* xpath)
{
    Result r(xmlXPathEvalExpression(BAD_CAST xpath, c));
    if (!r) throw std::runtime_error(std::string("bad XPath: ") + xpath);
    return r;
}

} // namespace

QByteArray canonicalWithoutSignature(const QByteArray& xml)
{
    Doc doc = parse(xml);
    Context ctx = context(doc.get());
    // Only the elements go; the text nodes beside them (the line feeds and indentation) stay.
    for (const char* xpath : {"//ext:UBLExtensions", "//cac:Signature", "//cac:AdditionalDocumentReference[cbc:ID='QR']"}) {
        Result r = evaluate(ctx.get(), xpath);
        // A match of nothing may leave nodesetval null, which is skipped the same way as an empty
        // set.
        if (!r->nodesetval) continue;
        // Unlink them all first: freeing one may free others nested in it.
        std::vector<xmlNode*> nodes;
        for (int i = 0; i < r->nodesetval->nodeNr; ++i)
            nodes.push_back(r->nodesetval->nodeTab[i]);
        // The XPath result is released before the tree is changed, so no node set outlives the
        // nodes it lists.
        r.reset();
        for (xmlNode* n : nodes)
            xmlUnlinkNode(n);
        // Because every match was unlinked first, a nested match is already detached from its
        // matched ancestor. Freeing the ancestor therefore does not free it too, and each node is
        // freed exactly once.
        for (xmlNode* n : nodes)
            xmlFreeNode(n);
    }
    xmlChar* out = nullptr;
    // A null node set selects the whole document. With no inclusive-namespace list and 0 for
    // comments, comments are dropped.
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_1, nullptr, 0, &out);
    if (size < 0 || !out) throw std::runtime_error("the XML document could not be canonicalised");
    // The bytes are copied out before xmlFree, since libxml allocated the buffer.
    QByteArray result(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    return result;
}

QByteArray invoiceHash(const QByteArray& xml) { return sha256(canonicalWithoutSignature(xml)); }

QStringList xpathTexts(const QByteArray& xml, const char* xpath)
{
    Doc doc = parse(xml);
    Context ctx = context(doc.get());
    Result r = evaluate(ctx.get(), xpath);
    QStringList out;
    if (!r->nodesetval) return out;
    for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
        // For an element this joins all its descendant text; for an attribute it is the value.
        xmlChar* t = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
        out << QString::fromUtf8(reinterpret_cast<const char*>(t));
        xmlFree(t);
    }
    return out;
}

QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

// The hex is lower case, then Base64-encoded, the same form as genesisHash().
QString hexDigestBase64(const QByteArray& data) { return QString::fromLatin1(sha256(data).toHex().toBase64()); }

} // namespace kv::einvoice
