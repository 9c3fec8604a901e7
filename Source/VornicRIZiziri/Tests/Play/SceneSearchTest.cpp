// The game mode's scene search and focus commands.
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "PlayTestWorld.h"
#include "SceneNodes/Vornic3DObjectNode.h"

using namespace VornicPlayTests;

namespace
{
	// Fixture with one small scene for each test: Engine_Piston hangs under Engine_Group and
	// Engine_Bolt under Engine_Piston, while Chassis, Wheel and Bare have no parent. The names and
	// the parent links are the test data, so renaming or moving a node changes the expected
	// results below.
	class SceneSearchTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			Data = World->GameState->GetVornicData();
			Shared = World->GetWorld()->SpawnActor<AVornicMaterial>();
			InsideMaterial = World->GetWorld()->SpawnActor<AVornicMaterial>();
			OutsideMaterial = World->GetWorld()->SpawnActor<AVornicMaterial>();
			for (AVornicMaterial* Material : {Shared, InsideMaterial, OutsideMaterial})
			{
				Material->SetBasicMaterial(
					UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Data->GetUnrealMaterial(TEXT("Default")), Material), false);
			}

			Group = Node<AVornicTransformNode>(TEXT("Engine_Group"));
			Piston = Node<AVornic3DObjectNode>(TEXT("Engine_Piston"), InsideMaterial, Group);
			Bolt = Node<AVornic3DObjectNode>(TEXT("Engine_Bolt"), Shared, Piston);
			Chassis = Node<AVornic3DObjectNode>(TEXT("Chassis"), OutsideMaterial);
			Wheel = Node<AVornic3DObjectNode>(TEXT("Wheel"), Shared);
			Bare = Node<AVornic3DObjectNode>(TEXT("Bare"));
		}

		template <class T>
		T* Node(const TCHAR* Name, AVornicMaterial* Material = nullptr, AVornicTransformNode* Parent = nullptr)
		{
			FActorSpawnParameters Params;
			Params.Name = FName(Name);
			T* Spawned = World->GetWorld()->SpawnActor<T>(Params);
			// A plain transform node is given no material here; the branch is compiled out for it,
			// and a Material passed with such a type would be dropped silently.
			if constexpr (std::is_base_of_v<AVornic3DObjectNode, T>)
			{
				if (Material)
				{
					Spawned->Material = Material;
				}
			}
			if (Parent)
			{
				Spawned->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
			}
			// Nodes are listed in the order SetUp creates them, which is the order the search
			// results follow: Engine_Group is result 0 and Engine_Bolt result 2.
			Data->SceneNodes.Add(Spawned);
			return Spawned;
		}

		// The raw pointers below refer to objects of this world, so they are usable only while it
		// lives.
		std::unique_ptr<FPlayWorld> World;
		UVornicData* Data = nullptr;
		AVornicMaterial* Shared = nullptr;
		AVornicMaterial* InsideMaterial = nullptr;
		AVornicMaterial* OutsideMaterial = nullptr;
		AVornicTransformNode* Group = nullptr;
		AVornic3DObjectNode* Piston = nullptr;
		AVornic3DObjectNode* Bolt = nullptr;
		AVornic3DObjectNode* Chassis = nullptr;
		AVornic3DObjectNode* Wheel = nullptr;
		AVornic3DObjectNode* Bare = nullptr;
	};
}

TEST_F(SceneSearchTest, SearchByNameFillsTheResultsInSceneOrder)
{
	AVornicViewerGameMode* GameMode = World->GameMode;
	GameMode->SearchSceneNode(TEXT("name=engine by=name"));
	ASSERT_EQ(GameMode->SearchResults.Num(), 3);
	EXPECT_EQ(GameMode->SearchResults[0], Group);
	EXPECT_EQ(GameMode->SearchResults[2], Bolt);

	// The three earlier hits must be gone as well: a search without a match leaves an empty list,
	// not the previous one.
	GameMode->SearchSceneNode(TEXT("name=engine by=material"));
	EXPECT_TRUE(GameMode->SearchResults.IsEmpty());
	// Text without the name= key finds nothing, although a node has exactly this name. With the
	// key, the lower-case "wheel" matches, and by= can be left out.
	GameMode->SearchSceneNode(TEXT("Wheel"));
	EXPECT_TRUE(GameMode->SearchResults.IsEmpty());
	GameMode->SearchSceneNode(TEXT("name=wheel"));
	EXPECT_EQ(GameMode->SearchResults.Num(), 1);
	GameMode->ClearSearchResult();
	EXPECT_TRUE(GameMode->SearchResults.IsEmpty());
}

TEST_F(SceneSearchTest, FocusFadesEverythingOutsideTheResultSubtree)
{
	AVornicViewerGameMode* GameMode = World->GameMode;
	// Nothing to focus: no material changes.
	GameMode->FocusResult(0);
	EXPECT_EQ(OutsideMaterial->GetMaterialAlpha(), 1.0f);

	// The results are set by hand, so focusing is tested apart from searching. With one entry,
	// index 1 is the first one out of range.
	GameMode->SearchResults = {Group};
	GameMode->FocusResult(1);
	EXPECT_EQ(OutsideMaterial->GetMaterialAlpha(), 1.0f) << "an index outside the list does nothing";
	GameMode->FocusResult(0);
	EXPECT_EQ(OutsideMaterial->GetMaterialAlpha(), 0.15f);
	EXPECT_EQ(InsideMaterial->GetMaterialAlpha(), 1.0f);
	// The bolt inside the group shares its material with the wheel outside it.
	EXPECT_EQ(Shared->GetMaterialAlpha(), 0.15f);
}

TEST_F(SceneSearchTest, FocusOnANestedNodeFadesItsParentsToo)
{
	AVornicViewerGameMode* GameMode = World->GameMode;
	GameMode->SearchResults = {Bolt};
	GameMode->FocusResult(0);
	// InsideMaterial belongs to the piston, the parent of the bolt. Being an ancestor of the
	// focused node does not keep it opaque.
	EXPECT_EQ(InsideMaterial->GetMaterialAlpha(), 0.15f);
	EXPECT_EQ(OutsideMaterial->GetMaterialAlpha(), 0.15f);
}
