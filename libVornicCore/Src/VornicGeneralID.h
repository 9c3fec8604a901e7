#pragma once

#include "VornicArchivable.h"
#include "VornicPtr.h"
#include "VornicUUID.h"

namespace Vornic
{

class CVornicGeneralEntity;
class CVornicGeneralEntityProxy;

// A reference to a general entity by UUID, reached through the entity's counted proxy.
class CVornicGeneralID : public CVornicArchivable
{
public:
	CVornicGeneralID();
	// Holds the proxy and takes a new UUID.
	explicit CVornicGeneralID(CVornicGeneralEntityProxy* proxy);
	CVornicGeneralID(const CVornicGeneralID& other);
	CVornicGeneralID& operator=(const CVornicGeneralID& other);
	~CVornicGeneralID() override;

	CVornicGeneralEntity* Entity() const;
	const CVornicUUID& UUID() const;
	void OnMyEntityReadFromArchive(CVornicGeneralEntityProxy* proxy);
	// The UUID stored for this ID: nil for a missing, deleted or unregistered entity.
	CVornicUUID ComputeGuidToWrite() const;

	bool operator<(const CVornicGeneralID& other) const;
	bool operator<=(const CVornicGeneralID& other) const;
	bool operator>(const CVornicGeneralID& other) const;
	bool operator>=(const CVornicGeneralID& other) const;
	bool operator==(const CVornicGeneralID& other) const;
	bool operator!=(const CVornicGeneralID& other) const;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

private:
	CVornicUUID m_uuid;
	mutable CVornicPtr<CVornicGeneralEntityProxy> m_proxy;
};

} // namespace Vornic
