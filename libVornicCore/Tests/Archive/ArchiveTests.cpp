/*
 * Checks the archive format from both ends: values go into a scratch file, its bytes are compared
 * with literal arrays, and matching calls read them back. Writer and reader share the ReadWrite
 * interface, so the order of calls is the file layout and a test has to read in the order it
 * wrote. Objects behind pointers go through the factory, which maps a registered name to a
 * creator, and their records carry a structure description with which a reader can pass over a
 * class it does not know. The factory is one shared instance, so its registrations outlast a
 * single test.
 */
#include "VornicArchivableFactory.h"
#include "VornicArchiveBase.h"
#include "VornicCheckVersionArchive.h"
#include "VornicColor.h"
#include "VornicID.h"
#include "VornicReadArchive.h"
#include "VornicReferenced.h"
#include "VornicStructureDescription.h"
#include "VornicWriteArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

using namespace Vornic;
using Bytes = std::vector<uint8_t>;

namespace
{

// Writes a bool and an int from version 10500 on.
class Sample : public CVornicReferenced
{
public:
	Sample() = default;
	Sample(bool flag, int number) : m_flag(flag), m_number(number) {}
	// One method serves both directions: the archive decides whether ReadWrite stores the member
	// or overwrites it, so the write order and the read order cannot drift apart.
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override
	{
		// Returning true without touching the archive is how an object says it has no data for
		// this version. The version test comes first, so at 10499 OnBegin is not called, while at
		// 10500 it is.
		if (archive.Version() < 10500 || !archive.OnBegin())
			return true;
		// The bool goes before the int. Later tests depend on this order: it gives the description
		// codes 32, 64 and a payload of one byte plus four. The && stops at the first failure, so
		// m_number is not attempted after a failed m_flag.
		return archive.ReadWrite(m_flag) && archive.ReadWrite(m_number);
	}
	bool m_flag = false;
	int m_number = 0;
};

// Adds nothing to Sample, so the payload is identical and only the dynamic type differs. The
// factory tests use it to show that a registration holds for the exact class and is not inherited.
class DerivedSample : public Sample
{
};

// Exists only from a version later than the current one.
class LateSample : public CVornicReferenced
{
public:
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override
	{
		// The archives in these tests have version 13066, which is below 20000, so this returns
		// true with nothing stored and a pointer record for the class has no payload.
		if (archive.Version() < 20000 || !archive.OnBegin())
			return true;
		return archive.ReadWrite(m_value);
	}
	int m_value = 0;
};

// No test gives this class to the factory, so it has no name to be written under: a direct pointer
// write fails, and a vector of raw pointers leaves it out.
class Unregistered : public CVornicReferenced
{
};

// Writes one char, which a reader cannot step over.
class CharSample : public CVornicReferenced
{
public:
	// Overrides the separate write and read methods instead of ArchiveReadWrite, so no version
	// test stands in front of the char.
	bool WriteIntoArchive(CVornicArchiveBase* archive) override { return archive->ReadWrite(m_c); }
	bool ReadFromArchive(CVornicArchiveBase* archive) override { return archive->ReadWrite(m_c); }
	unsigned char m_c = 7;
};

// Gives a test its own directory with one archive path in it, and raw access to the file's bytes
// that bypasses the archive classes. That way the format is checked against literal bytes and not
// only against its own reader.
class ArchiveFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The process id and the test name keep test processes that run side by side out of each
		// other's directory. One test counts the directory's entries, so nothing else may be
		// stored here.
		m_dir = std::filesystem::temp_directory_path() /
			("vornic-archive-" + std::to_string(getpid()) + "-" +
				::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::create_directories(m_dir);
		m_path = (m_dir / "scene.sim").string();
		// Registration is repeated for each test because the factory is shared and another test
		// may have replaced it or bound a name to a different creator. Registering an existing
		// name simply replaces its creator.
		CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
		factory->RegisterArchivableCreator(L"Sample", CVornicArchivableRegistration<Sample>::Create);
		factory->RegisterArchivableCreator(L"LateSample", CVornicArchivableRegistration<LateSample>::Create);
		factory->RegisterArchivableCreator(L"CharSample", CVornicArchivableRegistration<CharSample>::Create);
	}
	// Removes the directory with whatever a test left in it, so a test need not delete its own
	// files.
	void TearDown() override { std::filesystem::remove_all(m_dir); }

	Bytes FileBytes() const
	{
		// Binary mode together with istreambuf_iterator takes the bytes unchanged; a formatted
		// istream_iterator would skip those that look like white space. A file that cannot be
		// opened gives an empty vector.
		std::ifstream in(m_path, std::ios::binary);
		return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	void WriteFile(const Bytes& bytes) const
	{
		// Truncation matters when a shorter content replaces a longer one, as in the loop over
		// truncated lengths: otherwise old bytes would remain behind the new ones.
		std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	}

	std::filesystem::path m_dir;
	std::string m_path;
};

} // namespace

TEST_F(ArchiveFiles, EveryPrimitiveHasItsByteEncoding)
{
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		unsigned int one = 1;
		int minusTwo = -2;
		bool yes = true, no = false;
		double d = -0.5;
		unsigned char c = 0xC3;
		// The escape is a single wchar_t here, but the file stores UTF-16, so this one character
		// takes two units there.
		CVornicString empty, a(L"A"), astral(L"\x1F600");
		ASSERT_TRUE(w.ReadWrite(one) && w.ReadWrite(minusTwo) && w.ReadWrite(yes) && w.ReadWrite(no) && w.ReadWrite(d) &&
			w.ReadWrite(c) && w.ReadWrite(empty) && w.ReadWrite(a) && w.ReadWrite(astral));
		// ReadWrite takes its argument by reference for the reader's sake, so a writer could
		// change it by mistake.
		EXPECT_EQ(one, 1u); // writing leaves values alone
		ASSERT_TRUE(w.Finish());
		// Finish ends the writer for good: later values are refused, and so is a second Finish.
		EXPECT_FALSE(w.ReadWrite(one)); // finished
		EXPECT_FALSE(w.Finish());
	}
	// Numbers are little-endian and unpadded: 4 bytes for 1, 4 for -2, one for each bool, 8 for
	// -0.5 (ending in E0 BF) and one for the char. A string is a 4-byte count of UTF-16 units
	// including the terminator, then the units. "A" therefore has count 2, and the astral
	// character has count 3 for D83D, DE00 and 0. The empty string is the exception: count 0 and
	// no terminator. Together that is 41 bytes.
	const Bytes expected = {0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0xC3, 0, 0, 0,
		0, 0x02, 0, 0, 0, 0x41, 0x00, 0, 0, 0x03, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
	EXPECT_EQ(FileBytes(), expected);

	CVornicReadArchive r(CVornicString(m_path.c_str()));
	EXPECT_EQ(r.FileLength(), static_cast<int64_t>(expected.size()));
	// The 41 bytes hold values only and no version, so this number comes from the reader itself.
	EXPECT_EQ(r.Version(), 13066u);
	EXPECT_TRUE(r.IsReaderArchive());
	unsigned int one = 0;
	int minusTwo = 0;
	// The targets start out different from the stored values, so a read that reports success
	// without assigning anything would be caught below.
	bool yes = false, no = true;
	double d = 0;
	unsigned char c = 0;
	// The "x" has to disappear: a stored count of 0 clears the string, whereas a zero count leaves
	// a vector as it was.
	CVornicString empty(L"x"), a, astral;
	ASSERT_TRUE(r.ReadWrite(one) && r.ReadWrite(minusTwo) && r.ReadWrite(yes) && r.ReadWrite(no) && r.ReadWrite(d) &&
		r.ReadWrite(c) && r.ReadWrite(empty) && r.ReadWrite(a) && r.ReadWrite(astral));
	EXPECT_EQ(one, 1u);
	EXPECT_EQ(minusTwo, -2);
	EXPECT_TRUE(yes);
	EXPECT_FALSE(no);
	EXPECT_EQ(d, -0.5);
	EXPECT_EQ(c, 0xC3);
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(a, CVornicString(L"A"));
	EXPECT_EQ(astral, CVornicString(L"\x1F600"));
	EXPECT_EQ(r.ProgressPosition(), expected.size());
	// The position is at the end of the file, so even the count of the string cannot be read. The
	// failed read has to leave its target untouched.
	CVornicString kept(L"kept");
	EXPECT_FALSE(r.ReadWrite(kept));
	EXPECT_EQ(kept, CVornicString(L"kept"));
}

TEST_F(ArchiveFiles, MissingFilesAndFailedSavesKeepThePreviousFile)
{
	// Opening a file that is not there raises no error by itself; it shows as length 0 and as a
	// failure of the first read.
	CVornicReadArchive missing(CVornicString((m_dir / "none.sim").string().c_str()));
	EXPECT_EQ(missing.FileLength(), 0);
	unsigned int value = 0;
	EXPECT_FALSE(missing.ReadWrite(value));

	// Only an explicit, successful Finish() replaces the file: an abandoned write, a write closed
	// or destroyed unfinished, and a finish after the file was closed all keep the old bytes.
	WriteFile({9, 9, 9});
	// Each ending leaves the writer in a state other than successfully finished. The text labels
	// the ending in failure messages, since the loop runs the same checks for all four.
	const std::pair<const char*, std::function<void(CVornicWriteArchive&)>> endings[] = {
		{"abandoned", [](CVornicWriteArchive& w) { w.Abandon(); EXPECT_FALSE(w.Finish()); }},
		{"closed", [](CVornicWriteArchive& w) { w.CloseFile(); }},
		{"destroyed", [](CVornicWriteArchive&) {}},
		{"finished after closing", [](CVornicWriteArchive& w) {
			 // Closing also ends writing, so neither another value nor a late Finish may succeed
			 // after it.
			 w.CloseFile();
			 bool yes = true;
			 EXPECT_FALSE(w.ReadWrite(yes));
			 EXPECT_FALSE(w.Finish());
		 }},
	};
	for (const auto& [how, end] : endings)
	{
		{
			CVornicWriteArchive w(CVornicString(m_path.c_str()));
			unsigned int one = 1;
			EXPECT_TRUE(w.ReadWrite(one)) << how;
			// The value was accepted, yet the target still has its old content: data reaches the
			// target path no earlier than Finish.
			EXPECT_EQ(FileBytes(), (Bytes{9, 9, 9})) << how; // nothing published while writing
			end(w);
		}
		EXPECT_EQ(FileBytes(), (Bytes{9, 9, 9})) << how;
		// One entry means that scene.sim is the only file left, so an unfinished writer has also
		// cleared away any working file it made in this directory.
		EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1) << how;
	}
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		bool yes = true;
		EXPECT_TRUE(w.ReadWrite(yes));
		EXPECT_TRUE(w.Finish());
	}
	// The three old bytes are replaced as a whole by the single byte of the bool, not overwritten
	// in place.
	EXPECT_EQ(FileBytes(), (Bytes{1}));
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);

	// A folder that does not exist: every primitive fails.
	CVornicWriteArchive nowhere(CVornicString((m_dir / "no" / "such.sim").string().c_str()));
	// The constructor does not report the missing folder either, so a caller learns of it from the
	// result of ReadWrite or Finish.
	EXPECT_FALSE(nowhere.ReadWrite(value));
	EXPECT_FALSE(nowhere.Finish());
}

TEST_F(ArchiveFiles, ProgressOfAReaderFollowsTheFilePosition)
{
	// Ten bytes make the percentages easy to follow: 0 of 10 read gives 0, 4 of 10 gives 40, and
	// 10 of 10 gives 100.
	WriteFile(Bytes(10, 0));
	CVornicReadArchive r(CVornicString(m_path.c_str()));
	std::vector<int> reports;
	r.SetProgressCallback([&](int p) { reports.push_back(p); });
	r.TickProgress(1);
	unsigned int v = 0;
	r.ReadWrite(v);
	r.TickProgress(1);
	// The position has not moved since the previous tick, so 40 is not reported a second time.
	r.TickProgress(1);
	r.ReadWrite(v);
	// Only two of the four bytes needed are left. The read fails but still moves the position from
	// 8 to 10, which is why the last tick reports 100 and not 80.
	r.ReadWrite(v); // fails after consuming the last two bytes
	r.TickProgress(1);
	EXPECT_EQ(reports, (std::vector<int>{0, 40, 100}));
}

TEST_F(ArchiveFiles, EmptyContainersAndDefaultIDs)
{
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		std::vector<int> ints;
		std::set<CVornicID> ids;
		std::map<CVornicString, CVornicString> map;
		CVornicPtr<Sample> empty;
		// Of the three IDs only the middle one is changed from its default. Default IDs are not
		// written, so the stored count is 1 and an element's position in the vector is not
		// preserved.
		std::vector<CVornicID> withDefaults(3);
		withDefaults[1].SetIndex(5);
		withDefaults[1].SetEntityType(eEntityType_CAMERA);
		ASSERT_TRUE(w.PerformReadWrite(ints) && w.ReadWrite(ids) && w.ReadWrite(map) && w.ReadWrite(empty) &&
			w.ReadWrite(withDefaults));
		ASSERT_TRUE(w.Finish());
	}
	const Bytes bytes = FileBytes();
	// Three empty containers give three zero counts, 12 bytes, and the null pointer gives a single
	// 0 byte. Then come the ID vector's count 1 and the index 5, which makes 21 bytes.
	const Bytes prefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
	ASSERT_GE(bytes.size(), prefix.size());
	EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(prefix.size())), prefix);
	// The one ID: index, the nil UUID's text (36 characters and the terminating unit), the type.
	EXPECT_EQ(bytes.size(), prefix.size() + 4 + 37 * 2 + 4);
	EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{2, 0, 0, 0}));

	CVornicReadArchive r(CVornicString(m_path.c_str()));
	// The targets are filled beforehand, because with empty ones it could not be seen whether
	// reading a zero count clears them.
	std::vector<int> ints = {4, 5};
	std::set<CVornicID> ids;
	std::map<CVornicString, CVornicString> map = {{L"k", L"v"}};
	CVornicPtr<Sample> holder(new Sample());
	std::vector<CVornicID> back;
	ASSERT_TRUE(r.PerformReadWrite(ints) && r.ReadWrite(ids) && r.ReadWrite(map) && r.ReadWrite(holder) &&
		r.ReadWrite(back));
	EXPECT_EQ(ints, (std::vector<int>{4, 5})); // a zero count leaves a vector alone
	EXPECT_TRUE(map.empty());                   // and empties a map
	// A stored null pointer replaces what the holder had, so the Sample created above is let go.
	EXPECT_EQ(holder.get(), nullptr);
	ASSERT_EQ(back.size(), 1u);
	EXPECT_EQ(back[0].Index(), 5u);
	EXPECT_EQ(back[0].EntityType(), eEntityType_CAMERA);
}

TEST_F(ArchiveFiles, ValueVectorsMapsAndMultimaps)
{
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		std::vector<int> ints = {1, -1};
		std::vector<std::pair<double, CVornicColor>> stops = {{0.5, CVornicColor(1, 0, 0, 1)}};
		std::vector<Sample> samples = {Sample(true, 3)};
		// Used as the count in front of both hand-written containers. A container is nothing more
		// than a 4-byte count followed by its elements, so plain ReadWrite calls can produce one.
		unsigned int two = 2;
		CVornicString k(L"k"), v1(L"1"), v2(L"2");
		// A map written by hand with a repeated key.
		ASSERT_TRUE(w.PerformReadWrite(ints) && w.PerformReadWrite(stops) && w.PerformReadWrite(samples) &&
			w.ReadWrite(two) && w.ReadWrite(k) && w.ReadWrite(v1) && w.ReadWrite(k) && w.ReadWrite(v2));
		// A multimap element is the key followed by both halves of its pair, here k, 1, 2 and then
		// k, 2, 1.
		ASSERT_TRUE(w.ReadWrite(two) && w.ReadWrite(k) && w.ReadWrite(v1) && w.ReadWrite(v2) && w.ReadWrite(k) &&
			w.ReadWrite(v2) && w.ReadWrite(v1));
		ASSERT_TRUE(w.Finish());
	}
	CVornicReadArchive r(CVornicString(m_path.c_str()));
	std::vector<int> ints;
	std::vector<std::pair<double, CVornicColor>> stops;
	std::vector<Sample> samples;
	std::map<CVornicString, CVornicString> map;
	std::multimap<CVornicString, std::pair<CVornicString, CVornicString>> multi;
	ASSERT_TRUE(r.PerformReadWrite(ints) && r.PerformReadWrite(stops) && r.PerformReadWrite(samples) &&
		r.ReadWrite(map) && r.ReadWrite(multi));
	EXPECT_EQ(ints, (std::vector<int>{1, -1}));
	ASSERT_EQ(stops.size(), 1u);
	EXPECT_EQ(stops[0].first, 0.5);
	EXPECT_EQ(stops[0].second.R(), 1.0);
	ASSERT_EQ(samples.size(), 1u);
	EXPECT_TRUE(samples[0].m_flag);
	EXPECT_EQ(samples[0].m_number, 3);
	// The entries are read in file order and a later one overwrites an earlier one with the same
	// key: k first gets "1" and then "2". The multimap below keeps both of its entries.
	EXPECT_EQ(map.size(), 1u);
	EXPECT_EQ(map[L"k"], CVornicString(L"2"));
	EXPECT_EQ(multi.size(), 2u);
}

TEST_F(ArchiveFiles, PointerRecordsCarryNameFlagDescriptionAndPayload)
{
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		CVornicPtr<Sample> held(new Sample(true, 258));
		ASSERT_TRUE(w.ReadWrite(held));
		ASSERT_TRUE(w.Finish());
	}
	// The record opens with 1 for a pointer that is not null, then the name's count 7: six letters
	// and the terminator.
	Bytes expected = {1, 7, 0, 0, 0};
	for (char ch : std::string("Sample"))
		expected.insert(expected.end(), {static_cast<uint8_t>(ch), 0});
	// After the name's terminator (0, 0) comes the flag 1, which says that a description and a
	// payload follow. The description is a 0 byte, the count 2 and the codes 32 and 64. The
	// payload is the bool 1 and the int 258, which is 0x0102 and so is stored as 2, 1, 0, 0.
	expected.insert(expected.end(), {0, 0, 1, 0, 2, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 2, 1, 0, 0});
	EXPECT_EQ(FileBytes(), expected);

	CVornicReadArchive r(CVornicString(m_path.c_str()));
	CVornicPtr<Sample> back;
	ASSERT_TRUE(r.ReadWrite(back));
	ASSERT_NE(back.get(), nullptr);
	// The pointer is the sole owner: the reader keeps no reference of its own to the object it
	// created.
	EXPECT_EQ(back->ReferenceCount(), 1);
	EXPECT_TRUE(back->m_flag);
	EXPECT_EQ(back->m_number, 258);
}

TEST_F(ArchiveFiles, UnregisteredLateAndUnknownClasses)
{
	CVornicPtr<Unregistered> unregistered(new Unregistered());
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		// A single pointer to an unregistered class is an error, unlike the same object inside the
		// vector further down, which is passed over.
		EXPECT_FALSE(w.ReadWrite(unregistered));
		// The failed record must not be published, so the writer is given up explicitly.
		w.Abandon();
	}
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		CVornicPtr<LateSample> late(new LateSample());
		std::vector<CVornicReferenced*> pointers = {nullptr, unregistered.get(), new Sample(false, 9)};
		// Written last as a check on the position: the reader finds 77 only if it passed the
		// records before it by exactly their length.
		unsigned int marker = 77;
		ASSERT_TRUE(w.ReadWrite(late) && w.PerformReadWrite(pointers) && w.ReadWrite(marker));
		// The vector holds raw pointers and writing takes no ownership, so the test frees this
		// element itself. The one at index 1 belongs to the CVornicPtr above.
		delete pointers[2];
		ASSERT_TRUE(w.Finish());
	}
	// Replace the registered name "Sample" in the file by a name no reader knows.
	Bytes bytes = FileBytes();
	// The name is UTF-16, so its letters lie two bytes apart and its six units span 12 bytes. The
	// same letters end "LateSample", so that name changes as well.
	for (size_t i = 0; i + 12 <= bytes.size(); ++i)
		if (bytes[i] == 'S' && bytes[i + 2] == 'a' && bytes[i + 4] == 'm' && bytes[i + 10] == 'e')
			bytes[i] = 'X';
	WriteFile(bytes);

	CVornicReadArchive r(CVornicString(m_path.c_str()));
	CVornicPtr<LateSample> late;
	std::vector<CVornicReferenced*> pointers;
	unsigned int marker = 0;
	ASSERT_TRUE(r.ReadWrite(late) && r.PerformReadWrite(pointers));
	EXPECT_EQ(late.get(), nullptr);   // the record was only the name and a false flag
	ASSERT_EQ(pointers.size(), 1u);  // only the registered element was written
	// The reader creates no object but uses the codes 32 and 64 to step over one byte and four
	// bytes. The element remains in the vector as null.
	EXPECT_EQ(pointers[0], nullptr); // its class is unknown here: skipped
	ASSERT_TRUE(r.ReadWrite(marker));
	EXPECT_EQ(marker, 77u);
}

TEST(VornicStructureDescription, RecordingSkippingAndAppending)
{
	Sample sample(true, 1);
	// The description comes from running the object's own archiving against a recorder, which
	// notes one code per value: 32 for the bool and 64 for the int.
	std::unique_ptr<CVornicStructureDescription> d(CVornicStructureDescription::StructureDescription(&sample, 13066));
	EXPECT_EQ(d->Codes(), (std::vector<unsigned int>{32, 64}));
	// At version 10400 Sample returns before its first value, so there is nothing to record.
	std::unique_ptr<CVornicStructureDescription> old(CVornicStructureDescription::StructureDescription(&sample, 10400));
	EXPECT_TRUE(old->Codes().empty());
	std::unique_ptr<CVornicStructureDescription> none(CVornicStructureDescription::StructureDescription(nullptr, 13066));
	EXPECT_TRUE(none->Codes().empty());
	// With no codes there is nothing to step over and the archive is not needed, so even a null
	// archive succeeds.
	EXPECT_TRUE(none->ReadDescripedStructureFromArchive(nullptr)); // reads nothing

	CharSample chars;
	std::unique_ptr<CVornicStructureDescription> c(CVornicStructureDescription::StructureDescription(&chars, 13066));
	// A char can be recorded, under code 16384, but not skipped. Reading by this description
	// therefore has to report failure, or the reader would carry on at a wrong position.
	EXPECT_EQ(c->Codes(), (std::vector<unsigned int>{16384}));
	CVornicCheckVersionArchive any;
	EXPECT_FALSE(c->ReadDescripedStructureFromArchive(&any));

	// Support follows from what the object does at a version: Sample has data from 10500 on and
	// none at 10499. A null object counts as unsupported.
	EXPECT_TRUE(CVornicArchiveBase::IsSupportedByVersion(&sample, 10500));
	EXPECT_FALSE(CVornicArchiveBase::IsSupportedByVersion(&sample, 10499));
	EXPECT_FALSE(CVornicArchiveBase::IsSupportedByVersion(nullptr, 13066));
}

TEST_F(ArchiveFiles, DescriptionBytesAndReadingAppends)
{
	Sample sample(true, 1);
	std::unique_ptr<CVornicStructureDescription> d(CVornicStructureDescription::StructureDescription(&sample, 13066));
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		ASSERT_TRUE(d->WriteIntoArchive(&w));
		ASSERT_TRUE(w.Finish());
	}
	// A 0 byte, the count 2, then two 4-byte codes: 13 bytes, the same sequence as inside a
	// pointer record.
	EXPECT_EQ(FileBytes(), (Bytes{0, 2, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0}));
	CVornicReadArchive r(CVornicString(m_path.c_str()));
	CVornicStructureDescription back;
	// Puts a string's code, 1, into the description before reading. The codes from the file are
	// added behind it, so a description that is to mirror the file has to start out empty.
	back.WriteString();
	ASSERT_TRUE(back.ReadFromArchive(&r));
	EXPECT_EQ(back.Codes(), (std::vector<unsigned int>{1, 32, 64}));
}

TEST_F(ArchiveFiles, TruncatedArchivesFailAtEveryLength)
{
	{
		CVornicWriteArchive w(CVornicString(m_path.c_str()));
		// The null element is stored too and comes back in its place, while a vector of raw
		// pointers drops nulls when it is written.
		std::vector<CVornicPtr<Sample>> held = {CVornicPtr<Sample>(new Sample(true, 5)), CVornicPtr<Sample>()};
		std::map<CVornicString, CVornicString> map = {{L"key", L"value"}};
		ASSERT_TRUE(w.PerformReadWrite(held) && w.ReadWrite(map));
		ASSERT_TRUE(w.Finish());
	}
	const Bytes full = FileBytes();
	// Cuts the file before each of its bytes in turn, so the end falls inside counts, names, codes
	// and payloads alike. The full length is left out because it has to succeed, as checked after
	// the loop.
	for (size_t length = 0; length < full.size(); ++length)
	{
		WriteFile(Bytes(full.begin(), full.begin() + static_cast<long>(length)));
		CVornicReadArchive r(CVornicString(m_path.c_str()));
		std::vector<CVornicPtr<Sample>> held;
		std::map<CVornicString, CVornicString> map;
		// Either read may be the one that fails: a cut within the map still lets the vector
		// through. Only the two results together have to be false.
		EXPECT_FALSE(r.PerformReadWrite(held) && r.ReadWrite(map)) << "length " << length;
	}
	WriteFile(full);
	CVornicReadArchive r(CVornicString(m_path.c_str()));
	std::vector<CVornicPtr<Sample>> held;
	std::map<CVornicString, CVornicString> map;
	ASSERT_TRUE(r.PerformReadWrite(held) && r.ReadWrite(map));
	ASSERT_EQ(held.size(), 2u);
	EXPECT_EQ(held[0]->m_number, 5);
	EXPECT_EQ(held[1].get(), nullptr);
	EXPECT_EQ(map[L"key"], CVornicString(L"value"));
}

TEST_F(ArchiveFiles, AbsurdCountsFailBeforeAllocating)
{
	struct Case
	{
		const char* what;
		Bytes bytes;
	};
	// Each count claims far more than the few bytes behind it. The vector announces 0xFFFFFFFF
	// elements with 3 bytes left, the string 0x7FFFFFFF units with one left. The description
	// belongs to the well-formed name "Samp" (count 5 with terminator) and announces 0xFFFFFFFF
	// codes with none left.
	const Case cases[] = {
		{"vector", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
		{"string", {0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0}},
		{"description", {5, 0, 0, 0, 'S', 0, 'a', 0, 'm', 0, 'p', 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
	};
	for (const Case& c : cases)
	{
		WriteFile(c.bytes);
		CVornicReadArchive r(CVornicString(m_path.c_str()));
		bool ok = true;
		if (std::string(c.what) == "vector")
		{
			std::vector<Sample> values;
			ok = r.PerformReadWrite(values);
			// The vector must not have been resized to the announced count before the failure.
			EXPECT_TRUE(values.empty());
		}
		else if (std::string(c.what) == "string")
		{
			CVornicString s;
			ok = r.ReadWrite(s);
		}
		else
		{
			CVornicArchivable* object = nullptr;
			bool payload = false;
			// This call starts at the name, without the leading byte for null that a CVornicPtr
			// record has, so the bytes of the case begin with the name's count.
			ok = r.ReadWriteArchivablePointer(object, payload);
			EXPECT_EQ(object, nullptr);
		}
		EXPECT_FALSE(ok) << c.what;
	}
}

TEST(VornicArchivableFactory, CreationCopiesAndRegistration)
{
	CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
	CVornicArchivableFactory::SetInstance(factory); // the same instance: nothing happens
	EXPECT_EQ(CVornicArchivableFactory::GetInstance(), factory);

	// The extra template arguments are handed to the constructor, so objects made under this name
	// start with m_number -4. This tells the creator apart from the plain one.
	factory->RegisterArchivableCreator(L"Sample", CVornicArchivableRegistration<Sample, false, -4>::Create);
	CVornicString never(L"NeverRegistered"), name(L"Sample");
	EXPECT_EQ(factory->CreateArchivable(never), nullptr);
	std::unique_ptr<CVornicArchivable> made(factory->CreateArchivable(name));
	ASSERT_NE(dynamic_cast<Sample*>(made.get()), nullptr);
	EXPECT_EQ(static_cast<Sample*>(made.get())->m_number, -4);

	Sample source(true, 12);
	// Takes the object to copy instead of a name. The result is a new object that carries the
	// source's value 12 and not the creator's -4.
	std::unique_ptr<CVornicArchivable> copy(factory->CreateArchivableCopy(source));
	ASSERT_NE(copy.get(), nullptr);
	EXPECT_NE(copy.get(), &source);
	EXPECT_EQ(static_cast<Sample*>(copy.get())->m_number, 12);

	Unregistered unregistered;
	DerivedSample derived;
	EXPECT_EQ(factory->CreateArchivableCopy(unregistered), nullptr);
	// The lookup goes by the exact dynamic type: although Sample is registered, an object of a
	// class derived from it has no type name and counts as unregistered.
	EXPECT_TRUE(factory->TypeOf(&derived).IsEmpty());
	EXPECT_FALSE(factory->IsOfRegisteredType(&derived));
	EXPECT_FALSE(factory->IsOfRegisteredType(nullptr));
	EXPECT_EQ(factory->TypeOf(&source), name);

	// A second creator under the name replaces the first, and its sample's type takes the name.
	factory->RegisterArchivableCreator(L"Sample", CVornicArchivableRegistration<DerivedSample>::Create);
	EXPECT_EQ(factory->TypeOf(&derived), name);
	std::unique_ptr<CVornicArchivable> again(factory->CreateArchivable(name));
	EXPECT_NE(dynamic_cast<DerivedSample*>(again.get()), nullptr);
	// Puts the plain creator back, since the shared factory would otherwise go on making
	// DerivedSample objects for this name.
	factory->RegisterArchivableCreator(L"Sample", CVornicArchivableRegistration<Sample>::Create);

	// A type registered again under another name is written under the newer name.
	factory->RegisterArchivableCreator(L"SampleRenamed", CVornicArchivableRegistration<Sample>::Create);
	EXPECT_EQ(factory->TypeOf(&source), CVornicString(L"SampleRenamed"));
	// Registering under the old name once more makes it the newest again, so Sample is written as
	// "Sample" from here on.
	factory->RegisterArchivableCreator(L"Sample", CVornicArchivableRegistration<Sample>::Create);
	EXPECT_EQ(factory->TypeOf(&source), name);
}

// A factory that replaces another deletes it; once the factory is given up, the next use makes a new,
// empty one (not the deleted default).
TEST(VornicArchivableFactory, AGivenUpFactoryIsFollowedByANewEmptyOne)
{
	CVornicString name(L"Sample");
	CVornicArchivableFactory::GetInstance()->RegisterArchivableCreator(name, CVornicArchivableRegistration<Sample>::Create);
	// Handed over to SetInstance, so the test does not delete it. Pointers to the earlier factory
	// must not be used after that call.
	auto* other = new CVornicArchivableFactory();
	CVornicArchivableFactory::SetInstance(other);
	EXPECT_EQ(CVornicArchivableFactory::GetInstance(), other);
	CVornicArchivableFactory::SetInstance(nullptr);

	CVornicArchivableFactory* fresh = CVornicArchivableFactory::GetInstance();
	ASSERT_NE(fresh, nullptr);
	// The registration made at the top of this test went away with the old factory, so the name is
	// unknown now.
	EXPECT_EQ(fresh->CreateArchivable(name), nullptr);
	Sample sample;
	EXPECT_FALSE(fresh->IsOfRegisteredType(&sample));
	fresh->RegisterArchivableCreator(name, CVornicArchivableRegistration<Sample>::Create);
	std::unique_ptr<CVornicArchivable> made(fresh->CreateArchivable(name));
	EXPECT_NE(dynamic_cast<Sample*>(made.get()), nullptr);
	EXPECT_EQ(CVornicArchivableFactory::GetInstance(), fresh);
	// The new factory also lacks the core classes. Registering them again lets later tests in this
	// process find them.
	registerCoreArchivable();
}

// The core classes go into pointer records under their class names, letter for letter: each name
// makes an object of a class that is written under that same name.
TEST(VornicArchivableFactory, TheCoreClassesAreRegisteredUnderTheFormatsNames)
{
	registerCoreArchivable();
	const wchar_t* const names[] = {L"CVornic3DVertex", L"CVornicNormal", L"CVornicActionAnimationPlay", L"CVornicActionAnimationStop",
		L"CVornicActionAnnot3DScript", L"CVornicActionMessageBox", L"CVornicActionMultiAction", L"CVornicActionSceneState", L"CVornicActionUrl",
		L"CVornicAngularDimension", L"CVornicBasicLineGeometry", L"CVornicBsplinePath", L"CVornicCircularPath", L"CVornicGeometricalAnnotation",
		L"CVornicLinearDimension", L"CVornicLoop", L"CVornicLoops", L"CVornicOrdinateDimension", L"CVornicRadialDimension", L"CVornicTextAnnotation",
		L"CVornicActionPrepopulateFormTextBox", L"CVornicActionApplyCamera", L"CVornicActionPlaySequence", L"CVornicActionSound",
		L"CVornicActionVideo", L"CVornicActionLoadScene", L"CVornicActionImportModel", L"CVornicDesignerDocument", L"CVornicDesignerComponent",
		L"CVornicDesignerColoredComponent", L"CVornicDesignerText", L"CVornicDesignerLabel", L"CVornicDesignerLink", L"CVornicDesignerRect",
		L"CVornicDesignerLine", L"CVornicDesignerImage", L"CVornicDesigner3DArea", L"CVornicDesignerFormTextBox", L"CVornicSolidAttributes",
		L"CVornicSolidHint", L"CVornicBasicShapeBox", L"CVornicBasicShapeSphere", L"CVornicBasicShapeCylinder", L"CVornicBasicShapePlane",
		L"CVornicBasicShapeTorus", L"CVornicBasicShapeCone", L"CVornicBasicShapePyramid", L"CVornicBasicShapeRoundedBox",
		L"CVornicBasicPathLineSegment", L"CVornicBasicPathArc", L"CVornicBasicPathComposite", L"CVornicLightBakeData", L"CVornic360ImageData",
		L"CVornicRigGeometryTable", L"CVornicSplatData", L"CVornicSceneNodeQueryClause", L"CVornicMorphingTable", L"CVornicReferencedAddonsFile"};
	// The count is fixed so that a name cannot drop out of the list unnoticed; adding a core class
	// means changing both.
	static_assert(std::size(names) == 58);
	CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
	for (const wchar_t* each : names)
	{
		CVornicString name(each);
		std::unique_ptr<CVornicArchivable> made(factory->CreateArchivable(name));
		ASSERT_NE(made, nullptr) << name.toStdString();
		// Checks the way back as well: a class created under one name but registered later under
		// another would be written under that other name.
		EXPECT_EQ(factory->TypeOf(made.get()), name) << name.toStdString();
	}
}
