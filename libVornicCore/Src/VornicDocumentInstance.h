#pragma once

#include "VornicSceneNode.h"
#include "VornicUUID.h"

namespace Vornic
{

// A scene node that places a whole other document (its definition document), named by UUID and
// resolved through the documents container at every use; an unresolved UUID means none.
class CVornicDocumentInstance : public CVornicSceneNode
{
public:
	static CVornicDocumentInstance* Create(CVornicDocument* document);

	CVornicDocumentInstance();
	~CVornicDocumentInstance() override;

	enumEntityType EntityType() const override { return eEntityType_DOCUMENT_INSTANCE; }
	// A record whose document places this instance's own document, directly or further down, is
	// refused (false): the read would make walks through the documents endless.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	// Deleting the last live instance of a document deletes the placed scene; restoring any
	// instance restores it.
	void MarkAsDeleted(bool deleted) override;
	// The children's boxes, then (unless the mask holds the instance bit) the placed document's.
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int mask) override;

	// Re-points the instance; both documents' lists of placing instances follow. A document that
	// places this instance's own document, directly or further down, is refused (false).
	bool SetDefinitionDocument(CVornicDocument* document);
	CVornicDocument* DefinitionDocument() const;
	const CVornicUUID& DefinitionDocumentUUID() const { return m_definition; }

	// A new instance in the document; it places the same document, or with copyDefinition set a
	// copy of it made once per copy pass.
	CVornicDocumentInstance* CreateDirectCopy(CVornicDocument* document, bool copyDefinition) const override;
	// Copies the resources that the placed scene references into the placed document itself.
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int mask) override;
	virtual CVornicDocumentInstance* CreateCopy(CVornicDocument* document) const;

private:
	CVornicUUID m_definition;
};

} // namespace Vornic
