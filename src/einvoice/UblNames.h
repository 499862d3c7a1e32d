#pragma once
// The UBL 2.1 namespaces and identifiers, in one place for the writer and the XPath reader. Macros,
// so that they join the literals around them (attribute texts, the reader's table).
#define KV_UBL_URN "urn:oasis:names:spec" "ification:ubl:"
// A schema namespace: KV_UBL_XSD("Invoice") is ...:ubl:schema:xsd:Invoice-2.
#define KV_UBL_XSD(name) KV_UBL_URN "schema:xsd:" name "-2"
