#pragma once

#include "VornicArchiveBase.h"
#include "VornicDataMembersManager.h"

#include <vector>

namespace Vornic
{

// The primitive types, in stream order, that one object writes at one version; stored in front
// of a payload so that a reader that cannot interpret the payload can step over it.
class CVornicStructureDescription : public CVornicDataMembersManager
{
public:
	CVornicStructureDescription();
	~CVornicStructureDescription() override;

	// A new description of what object writes at version (empty for null); the caller owns it.
	static CVornicStructureDescription* StructureDescription(CVornicArchivable* object, unsigned int version);

	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	// Appends the codes read to the list.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;

	// Reads and drops one value per recorded code; false at a failed read or a code it cannot skip.
	bool ReadDescripedStructureFromArchive(CVornicArchiveBase* archive);
	// The same walk through the archive's ReadWrite operations with scratch values.
	bool ReadWriteDescripedStructureFromArchive(CVornicArchiveBase& archive);

	void WriteInt();
	void WriteBool();
	void WriteDouble();
	void WriteString();
	void WriteChar();

	const std::vector<unsigned int>& Codes() const;

private:
	std::vector<unsigned int> m_codes;
};

// A writing archive that records the type of every primitive into a description it refers to.
class CVornicStructureDescripingArchive : public CVornicArchiveBase
{
public:
	explicit CVornicStructureDescripingArchive(CVornicStructureDescription& description);
	~CVornicStructureDescripingArchive() override;

	bool WriteInt(unsigned int value) override;
	bool WriteBool(bool value) override;
	bool WriteDouble(double value) override;
	bool WriteString(CVornicString value) override;
	bool ReadInt(unsigned int* value) override;
	bool ReadBool(bool* value) override;
	bool ReadDouble(double* value) override;
	bool ReadString(CVornicString* value) override;

	bool PerformReadWriteInt(unsigned int& value) override;
	bool PerformReadWriteBool(bool& value) override;
	bool PerformReadWriteDouble(double& value) override;
	bool PerformReadWriteChar(unsigned char& value) override;
	bool PerformReadWriteString(CVornicString& value) override;

private:
	CVornicStructureDescription& m_description;
};

} // namespace Vornic
