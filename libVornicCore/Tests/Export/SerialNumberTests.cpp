/*
 * Checks the run-time numbering of entity IDs in both directions: from an ID or entity to its
 * number, and from a number back to the ID. One test walks a single sequence, in which two
 * materials are numbered, then one material and later the whole document are destroyed, and the
 * same questions are asked again. The generator is one shared instance, so its records outlast the
 * document.
 */
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMaterial.h"
#include "VornicRunTimeSerialNumberGenerator.h"

#include <gtest/gtest.h>

using namespace Vornic;

namespace
{

TEST(RunTimeSerialNumbers, NumbersIdsBothWays)
{
	CVornicDocument* doc = CVornicDocument::Create(true);
	CVornicMaterial* a = CVornicMaterial::Create(doc);
	CVornicMaterial* b = CVornicMaterial::Create(doc);
	CVornicRunTimeSerialNumberGenerator* generator = CVornicRunTimeSerialNumberGenerator::getInstance();
	EXPECT_EQ(generator, CVornicRunTimeSerialNumberGenerator::getInstance());

	EXPECT_EQ(generator->SerialNumber(CVornicID()), 0);
	EXPECT_EQ(generator->SerialNumber(static_cast<CVornicEntity*>(nullptr)), 0);
	// The shared generator may have handed out numbers before this test, so just the distance is
	// fixed: b, asked second, gets first + 1.
	const int first = generator->SerialNumber(a->ID());
	EXPECT_GE(first, 1);
	EXPECT_EQ(generator->SerialNumber(b), first + 1);
	EXPECT_EQ(generator->SerialNumber(a), first);
	// An ID rebuilt from its text gets the same number, so the lookup goes by the ID's value and
	// not by its object.
	EXPECT_EQ(generator->SerialNumber(CVornicID(static_cast<CVornicString>(a->ID()))), first);

	EXPECT_EQ(generator->SerialNumberHolder(first + 1), b->ID());
	EXPECT_EQ(generator->SerialNumberHolder(first + 1).Entity(), b);
	EXPECT_TRUE(generator->SerialNumberHolder(first + 99).IsDefault());
	EXPECT_TRUE(generator->SerialNumberHolder(0).IsDefault());

	// Destroying an entity leaves the recorded IDs as they were (an ID that caches the entity
	// would be reset by it).
	CVornicID idOfA = a->ID();
	idOfA.SetEntityPtr(nullptr);
	CVornicEntity::Destroy(a);
	EXPECT_EQ(generator->SerialNumberHolder(first), idOfA);
	EXPECT_EQ(generator->SerialNumber(idOfA), first);
	EXPECT_EQ(generator->SerialNumber(b), first + 1);

	CVornicID idOfB = b->ID();
	idOfB.SetEntityPtr(nullptr);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(doc);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	EXPECT_EQ(generator->SerialNumberHolder(first + 1), idOfB);
	EXPECT_EQ(generator->SerialNumber(idOfB), first + 1);
}

} // namespace
