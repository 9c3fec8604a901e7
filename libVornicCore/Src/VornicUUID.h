#pragma once

#include "VornicArchivable.h"
#include "VornicString.h"

#include <cstdint>

namespace Vornic
{

// The 16-byte UUID record: Data1, Data2 and Data3 as numbers, Data4 as bytes.
struct VornicUuidRecord
{
	uint32_t Data1;
	uint16_t Data2;
	uint16_t Data3;
	unsigned char Data4[8];
};

// 128-bit identifier; nil by default. Text form: 36 lower-case characters, 8-4-4-4-12.
class CVornicUUID : public CVornicArchivable
{
public:
	CVornicUUID();
	CVornicUUID(const CVornicUUID& other);
	CVornicUUID(const CVornicString& text);
	~CVornicUUID() override;

	CVornicUUID& operator=(const CVornicUUID& other);

	void Reset();
	void Generate();
	bool IsValid() const;

	operator CVornicString() const;

	bool operator==(const CVornicUUID& other) const;
	bool operator!=(const CVornicUUID& other) const;
	bool operator<(const CVornicUUID& other) const;
	bool operator<=(const CVornicUUID& other) const;
	bool operator>(const CVornicUUID& other) const;
	bool operator>=(const CVornicUUID& other) const;

	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;

	// Negative, zero or positive, in the order of the text forms.
	static int Compare(const VornicUuidRecord& a, const VornicUuidRecord& b);
	// Parses leading blanks, one opening brace, then 32 hexadecimal digits with "-" passed over
	// anywhere; false (record untouched) with fewer than 32 digits.
	static bool ParseText(const wchar_t* text, VornicUuidRecord& record);

private:
	VornicUuidRecord* m_record;
};

} // namespace Vornic
