/*
 * Holds a 128-bit identifier in a heap-allocated record and converts it between bytes, text and
 * archive form. Parsing and generating both fill 16 bytes that FromBytes turns into the record,
 * and writing text goes back through ToBytes. The comparison operators share Compare, which also
 * decides validity by testing against nil. An archive read parses the text first and then, during
 * a container load, swaps in the renewed value.
 */
#include "VornicUUID.h"

#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"
#include "VornicID.h"

#include <cstring>
#include <uuid/uuid.h>

namespace Vornic
{

namespace
{

// Takes the first byte of each numeric field as its highest, whatever the machine's byte order:
// bytes 12 34 56 78 (hexadecimal) give Data1 = 0x12345678. ToBytes must stay the exact inverse, or
// text would not read back to the same value.
void FromBytes(const unsigned char bytes[16], VornicUuidRecord& record)
{
	record.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
	record.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
	record.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
	std::memcpy(record.Data4, bytes + 8, 8);
}

void ToBytes(const VornicUuidRecord& record, unsigned char bytes[16])
{
	bytes[0] = static_cast<unsigned char>(record.Data1 >> 24);
	bytes[1] = static_cast<unsigned char>(record.Data1 >> 16);
	bytes[2] = static_cast<unsigned char>(record.Data1 >> 8);
	bytes[3] = static_cast<unsigned char>(record.Data1);
	bytes[4] = static_cast<unsigned char>(record.Data2 >> 8);
	bytes[5] = static_cast<unsigned char>(record.Data2);
	bytes[6] = static_cast<unsigned char>(record.Data3 >> 8);
	bytes[7] = static_cast<unsigned char>(record.Data3);
	std::memcpy(bytes + 8, record.Data4, 8);
}

int HexValue(wchar_t c)
{
	if (c >= L'0' && c <= L'9')
		return c - L'0';
	if (c >= L'a' && c <= L'f')
		return c - L'a' + 10;
	if (c >= L'A' && c <= L'F')
		return c - L'A' + 10;
	return -1;
}

} // namespace

CVornicUUID::CVornicUUID()
	: m_record(new VornicUuidRecord{})
{
}

CVornicUUID::CVornicUUID(const CVornicUUID& other)
	: CVornicArchivable(other)
	, m_record(new VornicUuidRecord(*other.m_record))
{
}

// Text that does not parse leaves the nil record, because ParseText writes only on success;
// IsValid tells the caller.
CVornicUUID::CVornicUUID(const CVornicString& text)
	: m_record(new VornicUuidRecord{})
{
	if (!text.IsEmpty())
		ParseText(text, *m_record);
}

CVornicUUID::~CVornicUUID()
{
	delete m_record;
}

// Copies the record's contents and not the pointer, so each object goes on deleting its own
// allocation.
CVornicUUID& CVornicUUID::operator=(const CVornicUUID& other)
{
	if (this != &other)
		*m_record = *other.m_record;
	return *this;
}

void CVornicUUID::Reset()
{
	*m_record = VornicUuidRecord{};
}

void CVornicUUID::Generate()
{
	uuid_t bytes;
	uuid_generate(bytes);
	FromBytes(bytes, *m_record);
}

// Only nil fails; version and variant bits are not looked at.
bool CVornicUUID::IsValid() const
{
	static const VornicUuidRecord nil{};
	return Compare(*m_record, nil) != 0;
}

CVornicUUID::operator CVornicString() const
{
	static const wchar_t digits[] = L"0123456789abcdef";
	unsigned char bytes[16];
	ToBytes(*m_record, bytes);
	std::wstring text;
	text.reserve(36);
	for (int i = 0; i < 16; ++i)
	{
		// A hyphen before bytes 4, 6, 8 and 10 splits the text into 4, 2, 2, 2 and 6 bytes: 32
		// digits plus 4 hyphens, the 36 characters reserved.
		if (i == 4 || i == 6 || i == 8 || i == 10)
			text.push_back(L'-');
		text.push_back(digits[bytes[i] >> 4]);
		text.push_back(digits[bytes[i] & 0x0F]);
	}
	return CVornicString(text);
}

// The fields are compared in the order they are printed, highest digits first, and decimal digits
// sort before lower-case letters, so the result matches text order.
int CVornicUUID::Compare(const VornicUuidRecord& a, const VornicUuidRecord& b)
{
	if (a.Data1 != b.Data1)
		return a.Data1 < b.Data1 ? -1 : 1;
	if (a.Data2 != b.Data2)
		return a.Data2 < b.Data2 ? -1 : 1;
	if (a.Data3 != b.Data3)
		return a.Data3 < b.Data3 ? -1 : 1;
	for (int i = 0; i < 8; ++i)
		if (a.Data4[i] != b.Data4[i])
			return a.Data4[i] < b.Data4[i] ? -1 : 1;
	return 0;
}

bool CVornicUUID::ParseText(const wchar_t* text, VornicUuidRecord& record)
{
	if (text == nullptr)
		return false;
	while (*text != 0 && static_cast<uint32_t>(*text) <= 0x20)
		++text;
	if (*text == L'{')
		++text;
	unsigned char bytes[16] = {};
	int digits = 0;
	// Stops after 32 digits, so whatever follows, a closing brace included, is not looked at.
	for (; *text != 0 && digits < 32; ++text)
	{
		if (*text == L'-')
			continue;
		const int v = HexValue(*text);
		if (v < 0)
			break;
		// Even digits fill the high half of a byte and odd ones the low half: "a7" gives 0xA0,
		// then 0xA7.
		bytes[digits / 2] = static_cast<unsigned char>(bytes[digits / 2] | (digits % 2 == 0 ? v << 4 : v));
		++digits;
	}
	if (digits < 32)
		return false;
	FromBytes(bytes, record);
	return true;
}

bool CVornicUUID::operator==(const CVornicUUID& other) const { return Compare(*m_record, *other.m_record) == 0; }
bool CVornicUUID::operator!=(const CVornicUUID& other) const { return Compare(*m_record, *other.m_record) != 0; }
bool CVornicUUID::operator<(const CVornicUUID& other) const { return Compare(*m_record, *other.m_record) < 0; }
bool CVornicUUID::operator<=(const CVornicUUID& other) const { return Compare(*m_record, *other.m_record) <= 0; }
bool CVornicUUID::operator>(const CVornicUUID& other) const { return Compare(*m_record, *other.m_record) > 0; }
bool CVornicUUID::operator>=(const CVornicUUID& other) const { return Compare(*m_record, *other.m_record) >= 0; }

bool CVornicUUID::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->WriteString(static_cast<CVornicString>(*this));
}

// Every UUID read from a file is renewed, the same stored value to the same new value throughout
// one load.
bool CVornicUUID::ReadFromArchive(CVornicArchiveBase* archive)
{
	CVornicString text;
	if (!archive->ReadString(&text))
		return false;
	// Cleared first, so that empty or unparsable text ends as nil instead of keeping the previous
	// identifier. A failed read has already returned and leaves the old value.
	Reset();
	if (!text.IsEmpty())
		ParseText(text, *m_record);
	// Only a container read gives the UUIDs of a file fresh values (so that one file can be
	// loaded several times side by side). A record read back outside a file load (an undo step, a
	// copied record) is restored into the document it came from: renewing its UUIDs there would
	// make its IDs name a document that does not exist, so they are kept as read.
	if (IsValid() && CVornicID::IsReadingSimFile())
		*this = CVornicDocumentsContainer::DocumentsContainer()->ReplacedUUID(*this);
	return true;
}

} // namespace Vornic
