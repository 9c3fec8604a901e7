#pragma once

#include "VornicDataMembersManager.h"
#include "VornicGeneralID.h"
#include "VornicPtr.h"

namespace Vornic
{

class CVornicDocument;
class CVornicGeneralEntityProxy;

// The base of entities kept outside the typed tables; referred to by UUID through their proxy.
class CVornicGeneralEntity : public CVornicDataMembersManager
{
public:
	// Stored in the document (null: the active document).
	explicit CVornicGeneralEntity(CVornicDocument* document);
	CVornicGeneralEntity(const CVornicGeneralEntity& other);
	CVornicGeneralEntity& operator=(const CVornicGeneralEntity& other);
	~CVornicGeneralEntity() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void MarkAsDeleted(bool deleted);

	void Store(CVornicDocument* document);
	CVornicDocument* Document() const;
	CVornicGeneralID ID() const;
	bool IsDeleted() const;
	CVornicUUID GetGuid() const;

private:
	bool m_deleted = false;
	CVornicDocument* m_document = nullptr;
	CVornicPtr<CVornicGeneralEntityProxy> m_proxy;
	CVornicGeneralID m_id;
};

} // namespace Vornic
