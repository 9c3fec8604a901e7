/*
 * Checks the splat payload: how one 32-byte record is decoded, how a cloud of records becomes an
 * eight-corner proxy box on its 3D object, and when a payload counts as valid. Tests build records
 * from plain structs, pack them into bytes and hand them to a data entity linked to the fixture's
 * object; the proxy is then read back from that object's geometry. The remaining tests cover
 * finding data by object, the count of live instances and the archived header, which leaves the
 * payload out.
 */
#include "../Foundation/MemoryArchive.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicSplatData.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// The defaults describe an opaque unit splat at the origin. Rotation bytes are centred on 128 with
// w first, so 255, 128, 128, 128 is the identity.
struct Splat
{
	float position[3] = {0, 0, 0};
	float scale[3] = {1, 1, 1};
	unsigned char alpha = 255;
	unsigned char rotation[4] = {255, 128, 128, 128};
};

// Record layout: position in bytes 0 to 11, scale in 12 to 23, alpha in byte 27, rotation in 28 to
// 31. Bytes 24 to 26 stay zero because no test here depends on them.
void Append(std::vector<unsigned char>& bytes, const Splat& s)
{
	unsigned char record[32] = {};
	std::memcpy(record, s.position, 12);
	std::memcpy(record + 12, s.scale, 12);
	record[27] = s.alpha;
	std::memcpy(record + 28, s.rotation, 4);
	bytes.insert(bytes.end(), record, record + 32);
}

std::vector<unsigned char> Cloud(const std::vector<Splat>& splats)
{
	std::vector<unsigned char> bytes;
	for (const Splat& s : splats)
		Append(bytes, s);
	return bytes;
}

class SplatData : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_doc = CVornicDocument::Create(true);
		m_object = CVornic3DObject::Create(m_doc);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// The proxy's corner range: min corner is vertex 0, max corner is vertex 7.
	std::array<double, 6> ProxyBox()
	{
		// Anything but a complete eight-vertex proxy yields six zeros, so a missing box shows up
		// as failed comparisons instead of a null dereference.
		CVornicGeometry* geometry = m_object->Geometry();
		if (geometry == nullptr || geometry->VerticiesTable() == nullptr || geometry->VerticiesTable()->Size() != 8)
			return {};
		// Copies: a float table answers each look-up in one scratch vertex.
		const CVornic3DVertex lo = *geometry->VerticiesTable()->At(0);
		const CVornic3DVertex hi = *geometry->VerticiesTable()->At(7);
		return {lo.X(), lo.Y(), lo.Z(), hi.X(), hi.Y(), hi.Z()};
	}

	// The count is taken from the same list as the bytes, so the payload always fits. Calls within
	// one test share m_object, and a later build must replace the box of an earlier one.
	CVornicSplatData* WithCloud(const std::vector<Splat>& splats)
	{
		CVornicSplatData* data = CVornicSplatData::Create(m_doc);
		data->SetObject(m_object);
		data->SetSplats(Cloud(splats), static_cast<unsigned int>(splats.size()), CVornicSplatData::eSplatFormat_Packed32);
		return data;
	}

	CVornicDocument* m_doc = nullptr;
	CVornic3DObject* m_object = nullptr;
};

TEST(SplatRecord, DecodesScalesRotationAndExtentFactor)
{
	struct Case
	{
		std::array<float, 3> in;
		std::array<float, 3> out;
	};
	// A third scale of zero or less is replaced by a twentieth of the smaller of the other two: 2
	// and 3 give 0.1, 6 and 4 give 0.2. A positive one such as 0.5 is kept.
	for (const Case& c : {Case{{2, 3, 0}, {2, 3, 0.1f}}, Case{{6, 4, -1}, {6, 4, 0.2f}}, Case{{2, 2, 0}, {2, 2, 0.1f}}, Case{{2, 3, 0.5f}, {2, 3, 0.5f}}})
	{
		Splat s;
		std::memcpy(s.scale, c.in.data(), 12);
		const std::vector<unsigned char> bytes = Cloud({s});
		float scale[3];
		float rotation[3][3];
		CVornicSplatData::DecodeRecordShape(bytes.data(), scale, rotation);
		for (int i = 0; i < 3; ++i)
			EXPECT_FLOAT_EQ(scale[i], c.out[i]) << c.in[2];
	}

	// Rotation: near-zero and w-only bytes give the identity; equal w and z a quarter turn about Z.
	struct Turn
	{
		std::array<unsigned char, 4> bytes;
		float m01;
		float m10;
	};
	// Four bytes of 128 decode to a quaternion of length zero, which cannot be normalised and so
	// must fall back to the identity. In the last case w and z are both (219 - 128) / 128, about
	// 0.71, which normalises to a 90 degree turn.
	for (const Turn& t : {Turn{{128, 128, 128, 128}, 0, 0}, Turn{{255, 128, 128, 128}, 0, 0}, Turn{{219, 128, 128, 219}, -1, 1}})
	{
		Splat s;
		std::memcpy(s.rotation, t.bytes.data(), 4);
		const std::vector<unsigned char> bytes = Cloud({s});
		float scale[3];
		float rotation[3][3];
		CVornicSplatData::DecodeRecordShape(bytes.data(), scale, rotation);
		EXPECT_NEAR(rotation[0][1], t.m01, 1e-6);
		EXPECT_NEAR(rotation[1][0], t.m10, 1e-6);
		EXPECT_NEAR(rotation[2][2], 1, 1e-6);
	}

	// The factor k is the distance, in scales, at which alpha * exp(-k * k / 2) drops to 1. Alpha
	// 255 gives about 3.33 and alpha 2 about 1.18; 0 and 1 start at or below that level and give
	// 0.
	for (auto [alpha, k] : {std::pair{255, std::sqrt(2 * std::log(255.0))}, {0, 0.0}, {1, 0.0}, {2, std::sqrt(2 * std::log(2.0))}})
	{
		Splat s;
		s.alpha = static_cast<unsigned char>(alpha);
		const std::vector<unsigned char> bytes = Cloud({s});
		float scale[3];
		float rotation[3][3];
		EXPECT_NEAR(CVornicSplatData::DecodeRecordShape(bytes.data(), scale, rotation), k, 1e-6) << alpha;
	}
}

TEST_F(SplatData, ProxyBoxOfOneSplatAndOfCoincidentPoints)
{
	Splat s;
	s.position[0] = 1;
	s.position[1] = 2;
	s.position[2] = 3;
	s.scale[0] = 1;
	s.scale[1] = 2;
	s.scale[2] = 0.5f;
	WithCloud({s})->BuildBoundsProxyGeometry();
	const double k = std::sqrt(2 * std::log(255.0));
	const std::array<double, 6> box = ProxyBox();
	// With k about 3.33, X spans 1 ± 3.33, Y 2 ± 6.66 and Z 3 ± 1.66.
	const std::array<double, 6> want = {1 - k, 2 - 2 * k, 3 - 0.5 * k, 1 + k, 2 + 2 * k, 3 + 0.5 * k};
	for (int i = 0; i < 6; ++i)
		EXPECT_NEAR(box[i], want[i], 1e-5) << i;
	// Eight corners, each with its own degenerate triangle.
	CVornicPolygonsTable* polygons = m_object->Geometry()->PolygonsTable();
	ASSERT_NE(polygons, nullptr);
	EXPECT_EQ(polygons->Size(), 8u);
	// The bits of a corner's index choose its side: bit 0 for X, bit 1 for Y, bit 2 for Z. Corner
	// 5 is binary 101, hence maximum X, minimum Y and maximum Z.
	const CVornic3DVertex* corner5 = m_object->Geometry()->VerticiesTable()->At(5);
	EXPECT_NEAR(corner5->X(), want[3], 1e-5);
	EXPECT_NEAR(corner5->Y(), want[1], 1e-5);
	EXPECT_NEAR(corner5->Z(), want[5], 1e-5);

	// Transparent splats at one point: a cube of edge 1e-5 about it.
	Splat p;
	p.position[0] = 4;
	// Alpha 1 makes k zero, so the three splats add no extent and the box would collapse to a
	// point without the minimum edge.
	p.alpha = 1;
	WithCloud({p, p, p})->BuildBoundsProxyGeometry();
	const std::array<double, 6> cube = ProxyBox();
	for (int a = 0; a < 3; ++a)
	{
		EXPECT_NEAR(cube[a + 3] - cube[a], 1e-5, 1e-6) << a;
		EXPECT_NEAR((cube[a + 3] + cube[a]) / 2, a == 0 ? 4.0 : 0.0, 1e-6) << a;
	}
}

TEST_F(SplatData, OversizedSplatsAddOnlyTheirCentre)
{
	const double k = std::sqrt(2 * std::log(255.0));
	// The median extent of the three splats is k, and the limit is 24 times the median. A scale of
	// 24 sits exactly on the limit and still counts in full, reaching about 179.9 in X; 25 is over
	// it and adds only the centre at 100.
	for (auto [bigScale, fullExtent] : {std::pair{24.0f, true}, {25.0f, false}})
	{
		Splat small;
		Splat big;
		big.position[0] = 100;
		big.scale[0] = big.scale[1] = big.scale[2] = bigScale;
		WithCloud({small, small, big})->BuildBoundsProxyGeometry();
		const std::array<double, 6> box = ProxyBox();
		EXPECT_NEAR(box[3], fullExtent ? 100 + bigScale * k : 100.0, 1e-3) << bigScale;
		EXPECT_NEAR(box[4], fullExtent ? bigScale * k : k, 1e-3) << bigScale;
	}
}

TEST_F(SplatData, AnEvenCloudMeasuresAgainstItsUpperMiddleExtent)
{
	// Extents 1, 2, 3 and 60 (in units of k): the median is the upper middle 3, so the limit is
	// 72 and the large splat still adds its full extent.
	const double k = std::sqrt(2 * std::log(255.0));
	// Taking the lower middle 2 instead would put the limit at 48 and reduce the splat of 60 to
	// its centre.
	std::vector<Splat> cloud(4);
	for (size_t i = 0; i < cloud.size(); ++i)
	{
		const float scale = i < 3 ? static_cast<float>(i + 1) : 60.0f;
		cloud[i].scale[0] = cloud[i].scale[1] = cloud[i].scale[2] = scale;
	}
	cloud[3].position[0] = 100;
	WithCloud(cloud)->BuildBoundsProxyGeometry();
	EXPECT_NEAR(ProxyBox()[3], 100 + 60 * k, 1e-3);
}

TEST_F(SplatData, DamagedRecordsStillGiveABox)
{
	Splat good;
	Splat nan;
	// NaN compares false with everything, which upsets ordering and min/max steps. Five of the
	// nine records carry it, so it outnumbers the good ones; the test asks only for a complete
	// proxy, not for particular bounds.
	nan.scale[0] = nan.scale[1] = nan.scale[2] = std::nanf("");
	std::vector<Splat> cloud;
	for (int i = 0; i < 9; ++i)
		cloud.push_back(i % 2 == 0 ? nan : good);
	WithCloud(cloud)->BuildBoundsProxyGeometry();
	ASSERT_NE(m_object->Geometry(), nullptr);
	EXPECT_EQ(m_object->Geometry()->VerticiesTable()->Size(), 8u);
}

TEST_F(SplatData, PayloadValidity)
{
	Splat s;
	CVornicSplatData* data = WithCloud({s, s});
	ASSERT_NE(data->PackedData(), nullptr);
	EXPECT_EQ(data->SplatCount(), 2u);

	// A wrong-sized blob leaves the data without a payload and the blob as it was.
	std::vector<unsigned char> blob = Cloud({s});
	// Two splats need 64 bytes, so 32 are refused. std::move is only a cast, which is why the
	// refused blob can keep its contents, yet the payload held before is dropped.
	EXPECT_FALSE(data->AttachPayloadBlob(std::move(blob)));
	EXPECT_EQ(blob.size(), 32u);
	EXPECT_EQ(data->PackedData(), nullptr);
	EXPECT_EQ(data->SplatCount(), 2u);
	data->BuildBoundsProxyGeometry();
	EXPECT_EQ(m_object->Geometry(), nullptr);

	std::vector<unsigned char> fitting = Cloud({s, s});
	EXPECT_TRUE(data->AttachPayloadBlob(std::move(fitting)));
	EXPECT_TRUE(fitting.empty());
	EXPECT_NE(data->PackedData(), nullptr);

	// A count far beyond the bytes, or zero with nothing, is not a payload.
	data->SetSplats(Cloud({s}), 0x80000000u, CVornicSplatData::eSplatFormat_Packed32);
	// 0x80000000 records of 32 bytes need 2^36 bytes, a product that wraps to 0 in 32-bit
	// arithmetic.
	EXPECT_EQ(data->PackedData(), nullptr);
	data->SetSplats({}, 0, CVornicSplatData::eSplatFormat_Packed32);
	EXPECT_EQ(data->PackedData(), nullptr);
	// An empty blob fits a count of zero.
	EXPECT_TRUE(data->AttachPayloadBlob({}));

	// Without a resolvable object nothing is built.
	CVornicSplatData* loose = CVornicSplatData::Create(m_doc);
	// The payload itself is valid here, which leaves the missing object as the only reason not to
	// build.
	loose->SetSplats(Cloud({s}), 1, CVornicSplatData::eSplatFormat_Packed32);
	loose->BuildBoundsProxyGeometry();
	EXPECT_EQ(loose->Object(), nullptr);
}

TEST_F(SplatData, LookUpAndLiveCount)
{
	EXPECT_EQ(CVornicSplatData::FindForObject(nullptr), nullptr);
	EXPECT_EQ(CVornicSplatData::FindForObject(m_object), nullptr);
	// The counter spans all documents, so the checks compare against its value at the start.
	const int before = CVornicSplatData::LiveCount();
	CVornicSplatData* first = CVornicSplatData::Create(m_doc);
	CVornicSplatData* second = CVornicSplatData::Create(m_doc);
	first->SetObject(m_object);
	second->SetObject(m_object);
	EXPECT_EQ(CVornicSplatData::LiveCount(), before + 2);
	// Of two entries for the same object the one created first is found, until it is marked
	// deleted.
	EXPECT_EQ(CVornicSplatData::FindForObject(m_object), first);
	first->MarkAsDeleted(true);
	EXPECT_EQ(CVornicSplatData::FindForObject(m_object), second);
	{
		// Copies count as live too, and this one leaves the count again at the end of the scope.
		CVornicSplatData copy(*second);
		EXPECT_EQ(CVornicSplatData::LiveCount(), before + 3);
		EXPECT_EQ(copy.Object(), m_object);
	}
	delete second;
	// The first entry is only marked deleted; it still exists and still counts.
	EXPECT_EQ(CVornicSplatData::LiveCount(), before + 1);
	EXPECT_EQ(CVornicSplatData::FindForObject(m_object), nullptr);
	second = nullptr;
	first->SetObject(nullptr);
	EXPECT_EQ(first->Object(), nullptr);
}

TEST_F(SplatData, HeaderRecordAndVersionGate)
{
	Splat s;
	CVornicSplatData* data = WithCloud({s, s, s});
	MemoryArchive out(false);
	ASSERT_TRUE(data->ArchiveReadWrite(out));
	MemoryArchive in(true, out.Bytes());
	CVornicSplatData read(m_doc);
	ASSERT_TRUE(read.ArchiveReadWrite(in));
	EXPECT_EQ(read.SplatCount(), 3u);
	EXPECT_EQ(read.Format(), CVornicSplatData::eSplatFormat_Packed32);
	// The payload is not part of the record.
	EXPECT_EQ(read.PackedData(), nullptr);
	CVornicSplatData* bare = CVornicSplatData::Create(m_doc);
	// Same count but no bytes: equal record sizes then show that the 96 payload bytes are not
	// written.
	bare->SetSplats({}, 3, CVornicSplatData::eSplatFormat_Packed32);
	MemoryArchive bareOut(false);
	ASSERT_TRUE(bare->ArchiveReadWrite(bareOut));
	EXPECT_EQ(out.Bytes().size(), bareOut.Bytes().size());

	std::vector<uint8_t> bytes = out.Bytes();
	bytes.pop_back();
	MemoryArchive truncated(true, bytes);
	CVornicSplatData broken(m_doc);
	EXPECT_FALSE(broken.ArchiveReadWrite(truncated));

	MemoryArchive old(false);
	old.SetVersion(13052);
	// At this archive version the call still succeeds but writes nothing.
	ASSERT_TRUE(data->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());
}

} // namespace
