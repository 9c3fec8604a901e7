/*
 * Checks the identity of a part node and the versioned binary record of the physics parameters.
 * The record tests write through a MemoryArchive, feed the bytes to a second one in reading mode
 * and compare sizes, byte offsets and fields. Both directions go through the same ArchiveReadWrite
 * call, so writer and reader must be set to the same version.
 */
#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicPart.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

TEST(Part, IsATransformNodeOfItsOwnClass)
{
	CVornicDocument* doc = CVornicDocument::Create(true);
	CVornicPart* part = CVornicPart::Create(doc);
	EXPECT_EQ(part->NodeType(), eNodeType_TRANSFORM);
	EXPECT_EQ(part->EntityType(), eEntityType_TRANSFORM_NODE);
	EXPECT_EQ(part->EntityTypeName(), CVornicString(L"Transform"));
	EXPECT_EQ(part->Document(), doc);
	EXPECT_EQ(part->ID().Entity(), part);

	// The copy is not a part: it is a plain transform node with node type ASSEMBLY. typeid on the
	// dereferenced pointer gives the dynamic type, which is why null is ruled out first.
	CVornicSceneNode* copy = part->CreateDirectCopy(doc, false);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(typeid(*copy), typeid(CVornicTransformNode));
	EXPECT_EQ(copy->NodeType(), eNodeType_ASSEMBLY);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(doc);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
}

TEST(PhysicsParameters, RecordFollowsTheVersion)
{
	// 16 leading values: 5 ints (4 bytes), 9 doubles (8 bytes), 2 bools (1 byte); then a bool and a
	// double from 10318, a bool from 10400 and one from 10408.
	struct Case
	{
		unsigned int version;
		size_t bytes;
	};
	// The versions sit on both sides of each step. Sizes add up as 5 * 4 + 9 * 8 + 2 = 94, then +
	// 9 = 103, + 1 = 104 and + 1 = 105. At 10312 nothing is written, yet the call still succeeds.
	for (const Case& c : {Case{10312, 0}, Case{10313, 94}, Case{10317, 94}, Case{10318, 103}, Case{10400, 104}, Case{10408, 105}})
	{
		CVornicPhysicsParameters source;
		// Every value set here differs from its default, so the checks can tell a field that was
		// read from one left alone.
		source.m_solverMode = 7;
		source.m_frameRate = 60;
		source.m_friction = 0.25;
		source.m_sleepingEnabled = true;
		source.m_limitSpeed = false;
		source.m_maxSpeed = 12.5;
		source.m_useGroundPlane = true;
		source.m_useDamping = false;
		MemoryArchive writer(false);
		writer.SetVersion(c.version);
		ASSERT_TRUE(source.ArchiveReadWrite(writer));
		EXPECT_EQ(writer.Bytes().size(), c.bytes) << c.version;

		CVornicPhysicsParameters read;
		MemoryArchive reader(true, writer.Bytes());
		reader.SetVersion(c.version);
		ASSERT_TRUE(read.ArchiveReadWrite(reader));
		const bool any = c.version >= 10313;
		EXPECT_EQ(read.m_solverMode, any ? 7 : 2);
		EXPECT_EQ(read.m_frameRate, any ? 60 : 30);
		EXPECT_EQ(read.m_friction, any ? 0.25 : 0.6);
		EXPECT_EQ(read.m_sleepingEnabled, any);
		// Absent fields keep their defaults.
		EXPECT_EQ(read.m_limitSpeed, c.version < 10318);
		EXPECT_EQ(read.m_maxSpeed, c.version >= 10318 ? 12.5 : 200000.0);
		EXPECT_EQ(read.m_useGroundPlane, c.version >= 10400);
		EXPECT_EQ(read.m_useDamping, c.version < 10408);
	}

	// The archive order: field 4 (iterations) comes after the five doubles, field 3 (frame rate)
	// after field 5.
	CVornicPhysicsParameters order;
	order.m_solverIterations = 11;
	order.m_subSteps = 12;
	order.m_frameRate = 13;
	MemoryArchive writer(false);
	ASSERT_TRUE(order.ArchiveReadWrite(writer));
	const std::vector<uint8_t>& bytes = writer.Bytes();
	// Two ints and five doubles come first, 2 * 4 + 5 * 8 = 48 bytes; the three ints that follow
	// start at 48, 52 and 56 and end at 60. Looking at one byte suffices because the values are
	// small and the low byte is stored first.
	ASSERT_GE(bytes.size(), 60u);
	EXPECT_EQ(bytes[48], 11);
	EXPECT_EQ(bytes[52], 12);
	EXPECT_EQ(bytes[56], 13);
	// Every proper prefix, the empty one included, must be reported as a failure, so a read that
	// fails at any field has to reach the return value.
	for (size_t n = 0; n < bytes.size(); ++n)
	{
		CVornicPhysicsParameters partial;
		MemoryArchive cut(true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
		EXPECT_FALSE(partial.ArchiveReadWrite(cut)) << n;
	}
}

// Fields absent from older records keep these values, so changing a default also changes what such
// records load as.
TEST(PhysicsParameters, Defaults)
{
	CVornicPhysicsParameters p;
	EXPECT_EQ(p.m_collisionMode, 0);
	EXPECT_EQ(p.m_solverIterations, 10);
	EXPECT_EQ(p.m_subSteps, 1);
	EXPECT_EQ(p.m_maxSubSteps, 30);
	EXPECT_EQ(p.m_timeStep, 0.01);
	EXPECT_EQ(p.m_duration, 5.0);
	EXPECT_EQ(p.m_gravityZ, -9.8);
	EXPECT_EQ(p.m_restitution, 0.15);
	EXPECT_EQ(p.m_collisionMargin, 0.04);
	EXPECT_FALSE(p.m_debugDraw);
	EXPECT_TRUE(p.m_useDamping);
}

} // namespace
