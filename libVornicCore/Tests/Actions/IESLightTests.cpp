/*
 * Checks a light whose power and angle ranges come from an IES photometric file. The fixture
 * writes small files into a temporary directory, and ExpectImport runs each through the importer
 * and through the light, which have to agree on the power. The importer gives the numbers it
 * accepts one running index, so expected values follow from counting numbers in the text. The
 * other tests cover reflection, interpolation, packing and archive records. SetIESFilename imports
 * at once, while a name written through a reflection pointer is imported when DataMemberSearch is
 * called again with its last argument true.
 */
#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicBasicIESLight.h"
#include "VornicIESLightImporter.h"
#include "VornicReferencedMediaManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Vornic;

namespace
{

class IESLight : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp replaces the six X characters in place, so the pattern has to be a writable
		// array and not a pointer to a literal.
		char pattern[] = "/tmp/vornic-ies-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		m_dir = pattern;
	}
	void TearDown() override
	{
		// rmdir removes a directory only when it is empty, so the files recorded by Write go
		// first.
		for (const std::string& file : m_files)
			std::remove(file.c_str());
		rmdir(m_dir.c_str());
	}

	CVornicString Write(const std::string& name, const std::string& text)
	{
		const std::string path = m_dir + "/" + name;
		std::FILE* file = std::fopen(path.c_str(), "w");
		EXPECT_NE(file, nullptr);
		std::fputs(text.c_str(), file);
		std::fclose(file);
		m_files.push_back(path);
		return CVornicString(path);
	}

	// A standard file: keyword lines, TILT=NONE, the lamp line, the ballast line, the angles
	// and a candela table.
	static std::string Standard(const std::string& lumens, const std::string& vertical, int nV, const std::string& horizontal, int nH)
	{
		// Digits behind a keyword, as in "[TEST] 123", take no index. The lamp line then fills
		// indices 0 to 9, with the lumens at 1, nV at 3 and nH at 4, and the next line fills 10 to
		// 12. The vertical angles therefore start at 13 and the horizontal ones at 13 + nV.
		std::string text = "IESNA:LM-63-2002\n[TEST] 123\n[MANUFAC] 4 5 6\nTILT=NONE\n";
		text += "1 " + lumens + " 1 " + std::to_string(nV) + " " + std::to_string(nH) + " 1 2 0.5 0.5 0\n";
		text += "1 1 100\n" + vertical + "\n" + horizontal + "\n";
		for (int h = 0; h < nH; ++h)
		{
			for (int v = 0; v < nV; ++v)
				text += "100 ";
			text += "\n";
		}
		return text;
	}

	std::string m_dir;
	std::vector<std::string> m_files;
};

// The values one file should give. U is the range of the vertical angles and V that of the
// horizontal ones; bottomOnly is true in these tests exactly where the vertical range ends at 90.
struct Expected
{
	double power;
	double uStart, uEnd, vStart, vEnd;
	bool bottomOnly;
};

void ExpectImport(const CVornicString& path, const Expected& e)
{
	CVornicIESLightImporter importer;
	// A failed ASSERT leaves just this helper, so the calling test goes on with its next file.
	ASSERT_TRUE(importer.Import(path));
	EXPECT_EQ(importer.LightPower(), e.power);
	EXPECT_EQ(importer.UStart(), e.uStart);
	EXPECT_EQ(importer.UEnd(), e.uEnd);
	EXPECT_EQ(importer.VStart(), e.vStart);
	EXPECT_EQ(importer.VEnd(), e.vEnd);
	CVornicBasicIESLight light;
	light.SetIESFilename(path);
	EXPECT_EQ(light.LightPower(eLightConverter_NONE), e.power);
	EXPECT_EQ(light.UsesBottomHemisphereOnly(), e.bottomOnly);
}

struct PackingFunctor : CVornicBaseFunctorCopyFileForPacking
{
	// Keeps the path it was given for the test to look at and answers with a fixed package name,
	// without copying a file.
	CVornicString CopyFileForPacking(CVornicString path) override
	{
		seen = path;
		return CVornicString(L"package/light.ies");
	}
	CVornicString seen;
};

} // namespace

TEST_F(IESLight, DefaultsAndClear)
{
	CVornicBasicIESLight light;
	EXPECT_EQ(light.LightType(), CVornicString(L"CVornicBasicIESLight"));
	EXPECT_EQ(light.IESFilename(), CVornicString(L"753B23C5-6FB1-4E26-88DF-C82B74EA85D0.ies"));
	EXPECT_EQ(light.LightPower(eLightConverter_NONE), 1.0);
	EXPECT_FALSE(light.UsesBottomHemisphereOnly());
	for (auto unit : {eLightConverter_1, eLightConverter_3, eLightConverter_6})
		EXPECT_EQ(light.LightPower(unit), 1.0);

	light.SetLightPowerMultiplier(2.5);
	light.SetLightPower(40, eLightConverter_NONE);
	// Clear empties the file name and puts the multiplier back to 1, but leaves the power of 40
	// alone.
	light.Clear();
	EXPECT_TRUE(light.IESFilename().IsEmpty());
	EXPECT_EQ(light.LightPowerMultiplier(), 1.0);
	EXPECT_EQ(light.LightPower(eLightConverter_NONE), 40);

	std::unique_ptr<CVornicBasicLight> made(CVornicBasicLight::CreateBasicLight(CVornicString(L"CVornicBasicIESLight")));
	EXPECT_NE(dynamic_cast<CVornicBasicIESLight*>(made.get()), nullptr);
}

TEST_F(IESLight, FilesGiveLumensAnglesAndHemisphere)
{
	ExpectImport(Write("a.ies", Standard("1500", "0 45 90", 3, "0 90", 2)), {1500, 0, 90, 0, 90, true});
	ExpectImport(Write("b.ies", Standard("800", "0 90 180", 3, "0 180 360", 3)), {800, 0, 180, 0, 360, false});
	// The range from 90 to 180 is the upper half, so the flag is false. A single horizontal angle
	// gives V the same start and end.
	ExpectImport(Write("c.ies", Standard("800", "90 135 180", 3, "0", 1)), {800, 90, 180, 0, 0, false});
	// Absolute photometry declares -1 lumens.
	ExpectImport(Write("d.ies", Standard("-1", "0 90", 2, "0 90", 2)), {3000, 0, 90, 0, 90, true});
	// A single vertical angle of 90 is both start and end, and still counts as the bottom
	// hemisphere.
	ExpectImport(Write("e.ies", Standard("100", "90", 1, "45", 1)), {100, 90, 90, 45, 45, true});
	// Angles spread over several lines count on.
	ExpectImport(Write("f.ies", Standard("100", "0 30\n60 90", 4, "0\n90", 2)), {100, 0, 90, 0, 90, true});
}

// In g.ies 2020 takes index 0, so the power at index 1 is the 1 that opens the lamp line, and the
// vertical angle at index 13 is the last 1 of "1 1 1". In h.ies "1,2,3" supplies a single number,
// so 700 gets index 1 and the angle pairs start at 13 and 15.
TEST_F(IESLight, FreeTextAndCommasShiftTheRunningIndex)
{
	// A leading number on a text line counts: every later index moves one place on.
	ExpectImport(Write("g.ies", "2020 catalogue\nTILT=NONE\n1 1500 1 1 1 1 2 0 0 0\n1 1 1\n0\n0\n100\n"), {1, 1, 1, 0, 0, false});
	// After a comma nothing more of the line is read.
	ExpectImport(Write("h.ies", "TILT=NONE\n1,2,3\n700 1 2 2 1 2 0 0 0\n1 1 1\n0 90\n0 90\n1 1\n1 1\n"), {700, 0, 90, 0, 90, true});
}

TEST_F(IESLight, TiltDataIsPassedOver)
{
	// Eight numbers belong to the tilt block: 1, the count 3, three angles and three factors. If
	// they took indices, the power at index 1 would be 3 instead of 1200.
	const std::string text = "TILT=INCLUDE\n1\n3\n0 45 90\n1 0.9 0.8\n1 1200 1 2 1 1 2 0 0 0\n1 1 1\n0 90\n0\n5 5\n";
	ExpectImport(Write("t.ies", text), {1200, 0, 90, 0, 0, true});
}

// In long.ies the 5000-digit number is too large for a double and takes no index, so the 5 of the
// next line lands at index 5 and the 13 at index 13. With both angle counts 0, the two ranges
// start at that same 13 and their ends stay 0.
TEST_F(IESLight, UnreadableOrOddFilesStillEnd)
{
	CVornicIESLightImporter importer;
	EXPECT_FALSE(importer.Import(CVornicString(m_dir + "/missing.ies")));
	EXPECT_EQ(importer.LightPower(), 3000);

	CVornicBasicIESLight light;
	light.SetLightPower(5, eLightConverter_NONE);
	// An empty name leaves the power at 5, while a name whose file cannot be opened replaces it
	// with the importer's 3000.
	light.SetIESFilename(CVornicString(L""));
	EXPECT_EQ(light.LightPower(eLightConverter_NONE), 5);
	light.SetIESFilename(CVornicString(m_dir + "/missing.ies"));
	EXPECT_EQ(light.LightPower(eLightConverter_NONE), 3000);
	EXPECT_FALSE(light.UsesBottomHemisphereOnly());

	// A 5000-character line and numbers without angle counts.
	ExpectImport(Write("long.ies", "TILT=NONE\n1 900 1 0 0 " + std::string(5000, '7') + "\n5 6 7 8 9 10 11 12 13 14\n"), {900, 13, 0, 13, 0, false});
	// "inf" is not accepted as a lumen value, so the power stays at 3000 and the angles at 0.
	ExpectImport(Write("inf.ies", "TILT=NONE\n1 inf\n"), {3000, 0, 0, 0, 0, false});
}

TEST_F(IESLight, ReflectionImportsAChangedName)
{
	CVornicBasicIESLight light;
	const CVornicString path = Write("r.ies", Standard("2500", "0 90", 2, "0", 1));
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	// The index picks the member, and the call fills in its type and name. The returned pointer
	// leads into the light, so assigning through it changes the name without importing the file.
	auto* file = static_cast<CVornicString*>(light.DataMemberSearch(2, type, name, false));
	ASSERT_NE(file, nullptr);
	EXPECT_EQ(name, CVornicString(L"IES Filename"));
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_FileName);
	*file = path;
	// Passing true reports the member as changed, and this is the call that imports the file.
	light.DataMemberSearch(2, type, name, true);
	EXPECT_EQ(light.LightPower(eLightConverter_NONE), 2500);
	EXPECT_TRUE(light.UsesBottomHemisphereOnly());

	EXPECT_NE(light.DataMemberSearch(1, type, name, false), nullptr);
	EXPECT_EQ(name, CVornicString(L"Power Multiplier"));
	EXPECT_NE(light.DataMemberSearch(0, type, name, false), nullptr);
	EXPECT_EQ(name, CVornicString(L"Color"));
	EXPECT_EQ(light.DataMemberSearch(3, type, name, false), nullptr);
	EXPECT_EQ(light.DataMembersCount(), 3);
}

TEST_F(IESLight, InterpolationSwitchesFileAfterTheMidpoint)
{
	CVornicBasicIESLight a, b;
	a.SetLightPower(100, eLightConverter_NONE);
	b.SetLightPower(300, eLightConverter_NONE);
	a.SetLightPowerMultiplier(1);
	b.SetLightPowerMultiplier(3);
	CVornicString first(L"a.ies"), second(L"b.ies");
	// Names set through reflection: no import.
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	*static_cast<CVornicString*>(a.DataMemberSearch(2, type, name, false)) = first;
	*static_cast<CVornicString*>(b.DataMemberSearch(2, type, name, false)) = second;

	// At 0.5 the numbers are blended: 100 + 0.5 * (300 - 100) = 200 for the power, and 2 for the
	// multiplier. A file name cannot be blended, so the first one is kept up to and including 0.5.
	std::unique_ptr<CVornicBasicLight> half(a.Interpolate(&b, 0.5));
	auto* h = dynamic_cast<CVornicBasicIESLight*>(half.get());
	ASSERT_NE(h, nullptr);
	EXPECT_EQ(h->IESFilename(), first);
	EXPECT_EQ(h->LightPower(eLightConverter_NONE), 200);
	EXPECT_EQ(h->LightPowerMultiplier(), 2);
	std::unique_ptr<CVornicBasicLight> later(a.Interpolate(&b, 0.51));
	EXPECT_EQ(dynamic_cast<CVornicBasicIESLight*>(later.get())->IESFilename(), second);

	CVornicBasicPointLight point;
	// A light of another kind, or none, cannot be blended with this one and gives null.
	EXPECT_EQ(a.Interpolate(&point, 0.5), nullptr);
	EXPECT_EQ(a.Interpolate(nullptr, 0.5), nullptr);
}

TEST_F(IESLight, PackingSwapsTheNameForWriting)
{
	CVornicBasicIESLight light;
	light.SetLightPowerMultiplier(4);
	PackingFunctor functor;
	// Until the undo call the light carries the package name, so the archive has to be written
	// between the two calls.
	light.PrepareLightForPacking(functor);
	EXPECT_EQ(functor.seen, CVornicString(L"753B23C5-6FB1-4E26-88DF-C82B74EA85D0.ies"));
	EXPECT_TRUE(light.IsPreparedForPacking());

	// The prepared state belongs to this light and its pending undo; a copy starts without it.
	std::unique_ptr<CVornicBasicLight> copy(light.CreateCopy());
	EXPECT_FALSE(dynamic_cast<CVornicBasicIESLight*>(copy.get())->IsPreparedForPacking());

	VornicTest::MemoryArchive writer(false);
	ASSERT_TRUE(light.WriteIntoArchive(&writer));
	light.PrepareLightForPackingUndo();
	EXPECT_EQ(light.IESFilename(), CVornicString(L"753B23C5-6FB1-4E26-88DF-C82B74EA85D0.ies"));
	EXPECT_FALSE(light.IsPreparedForPacking());

	CVornicBasicIESLight read;
	VornicTest::MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read.ReadFromArchive(&reader));
	EXPECT_EQ(read.IESFilename(), CVornicString(L"package/light.ies"));
	EXPECT_EQ(read.LightPowerMultiplier(), 4);
}

TEST_F(IESLight, RecordVersionsAndRefusedNames)
{
	CVornicBasicIESLight source;
	source.SetIESFilename(Write("v.ies", Standard("640", "0 90", 2, "0", 1)));
	ASSERT_TRUE(source.UsesBottomHemisphereOnly());

	// Captures source by reference, so the name changed further down is what the next call writes.
	// Writer and reader get the same version, since it decides which fields are read.
	auto roundTrip = [&](unsigned int version, CVornicBasicIESLight& target) {
		VornicTest::MemoryArchive writer(false);
		writer.SetVersion(version);
		EXPECT_TRUE(source.WriteIntoArchive(&writer));
		VornicTest::MemoryArchive reader(true, writer.Bytes());
		reader.SetVersion(version);
		return target.ReadFromArchive(&reader);
	};
	CVornicBasicIESLight current, old;
	ASSERT_TRUE(roundTrip(CVornicArchiveBase::kCurrentVersion, current));
	EXPECT_TRUE(current.UsesBottomHemisphereOnly());
	EXPECT_EQ(current.LightPower(eLightConverter_NONE), 640);
	// The flag written last is not read below 10040.
	EXPECT_TRUE(roundTrip(10039, old));
	EXPECT_FALSE(old.UsesBottomHemisphereOnly());

	// The name goes in through reflection, so nothing is imported from that path. Reading the
	// record succeeds, but a name that climbs out with "../" comes back empty.
	CVornicString escaping(L"../../etc/lamp.ies");
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	*static_cast<CVornicString*>(source.DataMemberSearch(2, type, name, false)) = escaping;
	CVornicBasicIESLight refused;
	ASSERT_TRUE(roundTrip(CVornicArchiveBase::kCurrentVersion, refused));
	EXPECT_TRUE(refused.IESFilename().IsEmpty());

	// Three bytes are too few for a record, so reading has to return false.
	VornicTest::MemoryArchive truncated(true, {1, 2, 3});
	EXPECT_FALSE(CVornicBasicIESLight().ReadFromArchive(&truncated));
}
