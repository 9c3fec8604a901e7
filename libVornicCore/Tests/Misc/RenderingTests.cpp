/*
 * Covers the rendering settings records, the registry that creates them by type name, the defaults
 * of the renderer base classes, and the sun settings. Write turns a settings object into bytes for
 * a chosen version, and the record tests read those bytes back, adding by hand the obsolete fields
 * that the writer omits. The registry is static state shared by the whole process, so its test
 * empties it before and after use. Two stub renderers supply the required overrides and leave the
 * rest to the base classes under test.
 */
#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicBasicRendererSun.h"
#include "VornicRenderer.h"
#include "VornicRenderingInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// Adds nothing but a type name, so the tests see the base class's own members and record.
class PlainInfo : public CVornicRenderingInfo
{
public:
	CVornicString Type() override { return CVornicString(L"PlainInfo"); }
};

// The success check does not stop the caller: the bytes come back even when it fails. Versions too
// old for a record yield an empty vector and still count as success.
std::vector<uint8_t> Write(CVornicRenderingInfo& info, unsigned int version)
{
	MemoryArchive writer(false);
	writer.SetVersion(version);
	EXPECT_TRUE(info.ArchiveReadWrite(writer));
	return writer.Bytes();
}

TEST(RenderingInfo, DefaultsAndMembers)
{
	PlainInfo info;
	EXPECT_EQ(info.m_width, 640u);
	EXPECT_EQ(info.m_height, 480u);
	EXPECT_EQ(info.m_predefinedDimensionsIndex, 0u);
	EXPECT_EQ(info.m_previewRatio, 0.3);
	EXPECT_FALSE(info.m_readOnly);
	EXPECT_TRUE(info.m_displayName.IsEmpty());
	EXPECT_TRUE(info.m_previewImage.IsEmpty());
	EXPECT_EQ(info.DataMembersCount(), 10);

	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	// DataMember returns the address of the live field and fills in its type and name; an index
	// outside 0 to count - 1 gives null.
	EXPECT_EQ(info.DataMember(3, &type, &name, false), &info.m_previewRatio);
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_Double);
	EXPECT_EQ(name, CVornicString(L"previewRatio"));
	// The search returns the member's index, not its address.
	EXPECT_EQ(info.DataMemberSearchFor(L"watermarkiamgepath", &type, true), 8);
	EXPECT_EQ(info.DataMember(10, &type, &name, false), nullptr);
	EXPECT_EQ(info.DataMember(-1, &type, &name, false), nullptr);

	CVornicRenderingInfoIPad pad;
	// The base's 10 members keep indices 0 to 9 and the derived class adds 12 more at 10 to 21. A
	// new base member would shift all the derived indices.
	EXPECT_EQ(pad.DataMembersCount(), 22);
	EXPECT_EQ(pad.Type(), CVornicString(L"CVornicRenderingInfoIPad"));
	EXPECT_EQ(pad.DataMember(10, &type, &name, false), &pad.m_template);
	EXPECT_EQ(name, CVornicString(L"template"));
	EXPECT_EQ(pad.DataMember(0, &type, &name, false), &pad.m_width);
	EXPECT_EQ(pad.DataMember(14, &type, &name, false), &pad.m_backgroundColor);
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_Color);
	EXPECT_EQ(pad.DataMember(21, &type, &name, false), &pad.m_playAnimationAtStart);
	EXPECT_EQ(pad.DataMember(22, &type, &name, false), nullptr);
	EXPECT_EQ(pad.m_backgroundColor, CVornicColor(0.8, 0.8, 0.8, 1.0));
	EXPECT_EQ(pad.m_lightPowerMultiplier, 1.0);
}

// One archive version with the record size it must produce, and whether the dimensions index and
// the preview ratio are part of it.
struct VersionCase
{
	unsigned int version;
	size_t bytes;
	bool hasIndex;
	bool hasRatio;
};

TEST(RenderingInfo, RecordFollowsTheVersion)
{
	// base flag 1, width and height 8, obsolete block 33, obsolete bools 1 each, index 4, ratio 8,
	// read-only 1 and two empty strings 8.
	const VersionCase cases[] = {
		{10000, 9, false, false},
		{10045, 9, false, false},
		{10046, 42, false, false},
		{10060, 43, false, false},
		{10067, 47, true, false},
		{10069, 48, true, false},
		{10070, 48, true, false},
		{10071, 48, true, false},
		{10072, 21, true, true},
		{13066, 30, true, true},
	};
	for (const VersionCase& c : cases)
	{
		PlainInfo source;
		source.m_width = 1920;
		source.m_height = 1080;
		source.m_predefinedDimensionsIndex = 4;
		source.m_previewRatio = 0.5;
		const std::vector<uint8_t> bytes = Write(source, c.version);
		EXPECT_EQ(bytes.size(), c.bytes) << c.version;

		PlainInfo read;
		MemoryArchive reader(true, bytes);
		reader.SetVersion(c.version);
		ASSERT_TRUE(read.ArchiveReadWrite(reader)) << c.version;
		// No bytes left over shows that the reader also steps past the obsolete parts, which have
		// no field to land in.
		EXPECT_EQ(reader.RemainingBytes(), 0u);
		EXPECT_EQ(read.m_width, 1920u);
		EXPECT_EQ(read.m_predefinedDimensionsIndex, c.hasIndex ? 4u : 0u) << c.version;
		EXPECT_EQ(read.m_previewRatio, c.hasRatio ? 0.5 : 0.3) << c.version;
	}

	PlainInfo old;
	// 9999 is just below the first version that has a record.
	EXPECT_TRUE(Write(old, 9999).empty());

	PlainInfo named;
	named.m_readOnly = true;
	named.m_displayName = L"Poster";
	named.m_previewImage = L"p.png";
	const std::vector<uint8_t> bytes = Write(named, 13066);
	PlainInfo read;
	// No version is set on this reader, so the archive's default has to match the layout written
	// for 13066.
	MemoryArchive reader(true, bytes);
	ASSERT_TRUE(read.ArchiveReadWrite(reader));
	EXPECT_TRUE(read.m_readOnly);
	EXPECT_EQ(read.m_displayName, CVornicString(L"Poster"));
	EXPECT_EQ(read.m_previewImage, CVornicString(L"p.png"));
	// Cuts the record at every length short of the full one; each cut must make the read fail, not
	// leave defaults behind with a success.
	for (size_t n = 0; n < bytes.size(); ++n)
	{
		PlainInfo partial;
		MemoryArchive cut(true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
		EXPECT_FALSE(partial.ArchiveReadWrite(cut)) << n;
	}
}

TEST(RenderingInfo, IPadRecord)
{
	// At 10238 the reader takes one obsolete bool that the writer never writes.
	CVornicRenderingInfoIPad old;
	old.m_template = L"T";
	old.m_navigationMode = 2;
	std::vector<uint8_t> bytes = Write(old, 10238);
	// 21 is the base record as sized for 10072 in the test above; the other 13 bytes are the
	// derived part.
	EXPECT_EQ(bytes.size(), 21u + 4 + 4 + 1 + 4);
	// Stands in for the obsolete bool, which is the last thing read at this version. Without it
	// the read would run out of data.
	bytes.push_back(1);
	CVornicRenderingInfoIPad readOld;
	MemoryArchive oldReader(true, bytes);
	oldReader.SetVersion(10238);
	ASSERT_TRUE(readOld.ArchiveReadWrite(oldReader));
	EXPECT_EQ(oldReader.RemainingBytes(), 0u);
	EXPECT_EQ(readOld.m_template, CVornicString(L"T"));
	EXPECT_EQ(readOld.m_navigationMode, 2);

	CVornicRenderingInfoIPad pad;
	pad.m_backgroundColor = CVornicColor(0.1, 0.2, 0.3, 1.0);
	pad.m_backgroundImage = L"bg.jpg";
	pad.m_backgroundUseImage = true;
	pad.m_backgroundFillMode = 3;
	pad.m_reservedFlag = true;
	pad.m_lightPowerMultiplier = 2.5;
	pad.m_exportPolylines = true;
	pad.m_playAnimationAtStart = true;
	pad.m_includeDictionary = true;
	CVornicRenderingInfoIPad read;
	// Written at 13066, where writer and reader agree on the layout, so no bytes need to be
	// patched in.
	MemoryArchive reader(true, Write(pad, 13066));
	ASSERT_TRUE(read.ArchiveReadWrite(reader));
	EXPECT_EQ(reader.RemainingBytes(), 0u);
	EXPECT_EQ(read.m_backgroundColor, pad.m_backgroundColor);
	EXPECT_EQ(read.m_backgroundImage, CVornicString(L"bg.jpg"));
	EXPECT_TRUE(read.m_backgroundUseImage);
	EXPECT_EQ(read.m_backgroundFillMode, 3);
	EXPECT_TRUE(read.m_reservedFlag);
	EXPECT_EQ(read.m_lightPowerMultiplier, 2.5);
	EXPECT_TRUE(read.m_exportPolylines);
	EXPECT_TRUE(read.m_playAnimationAtStart);
	// Not archived.
	EXPECT_FALSE(read.m_includeDictionary);

	// At 10247 files also hold the obsolete bool after the export flags; the writer leaves out both.
	std::vector<uint8_t> mid = Write(pad, 10247);
	// The 10238 record ends where the obsolete bool belongs, but the base part is longer by 10247.
	// The 9 equals a flag and two empty strings, 1 + 8, the same step that takes the base record
	// from 21 to 30 bytes.
	const size_t afterNavigation = Write(pad, 10238).size() + 9;
	// Inserting moves the later fields back by one byte. With the bool missing, the reader would
	// take each of them from the wrong offset.
	mid.insert(mid.begin() + static_cast<long>(afterNavigation), uint8_t(1));
	mid.push_back(1);
	CVornicRenderingInfoIPad readMid;
	MemoryArchive midReader(true, mid);
	midReader.SetVersion(10247);
	ASSERT_TRUE(readMid.ArchiveReadWrite(midReader));
	EXPECT_EQ(midReader.RemainingBytes(), 0u);
	EXPECT_EQ(readMid.m_lightPowerMultiplier, 2.5);
	EXPECT_TRUE(readMid.m_exportPolylines);

	CVornicRenderingInfoIPad tooOld;
	// Below its first version the derived class writes nothing at all, not even the base fields.
	EXPECT_TRUE(Write(tooOld, 10235).empty());
}

CVornicRenderingInfo* KnowsNothing(CVornicString&)
{
	return nullptr;
}

// Creation functions answer null for names they do not know, and the object they return belongs to
// the caller.
CVornicRenderingInfo* KnowsIPad(CVornicString& name)
{
	return name == L"CVornicRenderingInfoIPad" ? new CVornicRenderingInfoIPad() : nullptr;
}

TEST(RenderingInfo, CreationRegistry)
{
	CVornicString name(L"CVornicRenderingInfoIPad");
	// Drops whatever was registered earlier, so the lookup that follows has no function to ask and
	// returns null.
	CVornicRenderingInfo::RenderingInfoCreationFunctions.clear();
	EXPECT_EQ(CVornicRenderingInfo::CreateRenderingInfo(name), nullptr);
	CVornicRenderingInfo::RegisterRenderingInfoCreationFunction(&KnowsNothing);
	CVornicRenderingInfo::RegisterRenderingInfoCreationFunction(&KnowsIPad);
	// A null function is ignored, which is why the size stays at 2.
	CVornicRenderingInfo::RegisterRenderingInfoCreationFunction(nullptr);
	EXPECT_EQ(CVornicRenderingInfo::RenderingInfoCreationFunctions.size(), 2u);
	// KnowsNothing was registered first, so this succeeds only if a null answer moves the search
	// on to the next function.
	std::unique_ptr<CVornicRenderingInfo> made(CVornicRenderingInfo::CreateRenderingInfo(name));
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->Type(), name);
	CVornicString other(L"Other");
	EXPECT_EQ(CVornicRenderingInfo::CreateRenderingInfo(other), nullptr);
	CVornicRenderingInfo::RenderingInfoCreationFunctions.clear();
}

// Overrides with fixed answers and no rendering. Whatever is not overridden here, such as baking
// and validation, shows the base class's behaviour.
class OfflineRenderer : public CVornicRenderer
{
public:
	CVornicString RendererName() const override { return CVornicString(L"offline"); }
	bool Render(CVornicDocument*, CVornicRenderingInfo*, CVornicString) override { return true; }
	void StopRender() override {}
	bool IsRendering() const override { return false; }
	double RenderProgress() const override { return 0; }
	CVornicRenderingInfo* CreateRenderingInfo() override { return nullptr; }
	bool IsAvailable() const override { return true; }
	bool SupportsMaterial(CVornicBasicMaterial*) override { return true; }
};

// The same stub on the real-time base, which also needs RenderFrame.
class InteractiveRenderer : public CVornicRealTimeRenderer
{
public:
	CVornicString RendererName() const override { return CVornicString(L"interactive"); }
	bool Render(CVornicDocument*, CVornicRenderingInfo*, CVornicString) override { return true; }
	void StopRender() override {}
	bool IsRendering() const override { return false; }
	double RenderProgress() const override { return 0; }
	CVornicRenderingInfo* CreateRenderingInfo() override { return nullptr; }
	bool IsAvailable() const override { return true; }
	bool SupportsMaterial(CVornicBasicMaterial*) override { return true; }
	bool RenderFrame() override { return true; }
};

TEST(Renderer, Defaults)
{
	OfflineRenderer offline;
	InteractiveRenderer interactive;
	// A base reference to the same object shows which calls reach the real-time class and which
	// stay with the base.
	CVornicRenderer& asBase = interactive;
	EXPECT_FALSE(offline.IsRealTimeRenderer());
	EXPECT_TRUE(asBase.IsRealTimeRenderer());
	interactive.SetIsRealTimeRenderer(false);
	EXPECT_FALSE(asBase.IsRealTimeRenderer());

	// The interactive renderer's own flags hide the base's.
	interactive.SetWaitForFinished(false);
	// The two flags are separate storage, and the static type of the expression picks one. A value
	// set through one type is not seen through the other, so set and read it through the same
	// type.
	EXPECT_FALSE(interactive.WaitForFinished());
	EXPECT_TRUE(asBase.WaitForFinished());
	asBase.SetKeepRenderWindow(false);
	EXPECT_TRUE(interactive.KeepRenderWindow());
	interactive.startNavigation();
	EXPECT_TRUE(interactive.IsNavigating());
	interactive.endNavigation();
	EXPECT_FALSE(interactive.IsNavigating());

	EXPECT_EQ(offline.RecommendedMaterialGenerator(nullptr), CVornicString(L"icon.sim"));
	EXPECT_EQ(asBase.RecommendedMaterialGenerator(nullptr), CVornicString(L"icon.sim"));
	bool useImage = true;
	// The default returns an empty name and leaves the caller's flag as it was.
	EXPECT_TRUE(asBase.BackgroundImage(useImage, false).IsEmpty());
	EXPECT_TRUE(useImage);
	EXPECT_TRUE(offline.PreRenderValidate(nullptr, false));
	EXPECT_TRUE(offline.PreBakeValidate({}, 1.0));
	EXPECT_FALSE(offline.CanBake());
	EXPECT_FALSE(offline.Bake(nullptr, L"", {}));
	EXPECT_EQ(offline.GetRendererSpecificData(), nullptr);

	// Arbitrary non-zero values show that the default ImageSize does not write to its arguments;
	// they are not sizes it reports.
	uint64_t width = 7;
	uint64_t height = 9;
	interactive.ImageSize(width, height);
	EXPECT_EQ(width, 7u);
	EXPECT_EQ(height, 9u);
	std::vector<CVornicRtRendererBuffer*> buffers;
	EXPECT_FALSE(interactive.RenderedImageBuffer(buffers));
	EXPECT_TRUE(buffers.empty());
	// Idle statistics are not all zero: both scales and the progress are 1, and the status is -1.
	const CVornicRtRendererStatistics statistics = interactive.GetStatistics();
	EXPECT_EQ(statistics.samples, 0u);
	EXPECT_EQ(statistics.resolutionScale, 1.0);
	EXPECT_EQ(statistics.exposureScale, 1.0);
	EXPECT_EQ(statistics.progress, 1.0);
	EXPECT_EQ(statistics.pass, 0);
	EXPECT_EQ(statistics.elapsedMilliseconds, 0);
	EXPECT_EQ(statistics.memoryBytes, 0);
	EXPECT_EQ(statistics.status, -1);
	EXPECT_FALSE(interactive.StartRealTimeRendrer(nullptr, false, false, L"", false, false, 1, 1, false, false));
	EXPECT_FALSE(interactive.IsRtRenderingPaused());
	EXPECT_FALSE(interactive.GetIsRealTimeRendererLocked());
}

TEST(RendererSun, DefaultsCopyAndIndependence)
{
	CVornicBasicRendererSun sun;
	EXPECT_EQ(sun.GetSolarHorizontalAngle(), 0.0);
	EXPECT_EQ(sun.GetSolarElevation(), 0.0);
	EXPECT_EQ(sun.GetSkyStrength(), 0.0);
	EXPECT_EQ(sun.GetSunStrength(), 0.0);
	EXPECT_EQ(sun.GetTurbidity(), 0);
	EXPECT_EQ(sun.GetSunAlbedo(), CVornicColor(0, 0, 0, 1));
	EXPECT_EQ(sun.GetSunAlbedo().A(), 1.0);

	sun.SetSolarHorizontalAngle(30);
	sun.SetSolarElevation(45);
	sun.SetSkyStrength(1.5);
	sun.SetSunStrength(2.5);
	sun.SetTurbidity(3);
	sun.SetSunAlbedo(CVornicColor(0.5, 0.4, 0.3, 1));
	// The copy is a separate object that the caller must release with Destroy. Turbidity is
	// changed on the source afterwards to show that the two share no state.
	CVornicBasicRendererSun* copy = sun.CreateCopy();
	EXPECT_EQ(copy->GetSolarHorizontalAngle(), 30.0);
	EXPECT_EQ(copy->GetSolarElevation(), 45.0);
	EXPECT_EQ(copy->GetSkyStrength(), 1.5);
	EXPECT_EQ(copy->GetSunStrength(), 2.5);
	EXPECT_EQ(copy->GetTurbidity(), 3);
	EXPECT_EQ(copy->GetSunAlbedo(), CVornicColor(0.5, 0.4, 0.3, 1));
	sun.SetTurbidity(9);
	EXPECT_EQ(copy->GetTurbidity(), 3);

	CVornicBasicRendererSun other;
	// Fills an existing object in place of creating one. It has to run before the copy is
	// destroyed, since it reads from it.
	other.CopySharedBaseFrom(copy);
	EXPECT_EQ(other.GetSunStrength(), 2.5);
	CVornicBasicRendererSun::Destroy(copy);
	// Destroy accepts null, so callers need no check of their own.
	CVornicBasicRendererSun::Destroy(nullptr);
}

} // namespace
