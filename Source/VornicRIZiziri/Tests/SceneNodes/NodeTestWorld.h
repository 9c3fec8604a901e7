// A standalone viewer world with a scene: the main document node is the scene root, and nodes are
// spawned into the main package under fresh keys, optionally below a parent.
#pragma once

#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"

#include "Data/VornicTransform.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tests/GameThreadPump.h"

namespace VornicNodeTests
{
	using namespace VornicPlayTests;

	class FNodeTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			Root = World->MakeMainDocument();
			Data = World->GameState->GetVornicData();
			Package = Data->GetPackage(UVornicData::MainPackageID);
			ASSERT_NE(Package, nullptr);
			Root->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		}
		void TearDown() override { World.reset(); }

		// A node of class T in the main package; under Parent when one is given.
		template <typename T = AVornicTransformNode>
		T* Spawn(const TCHAR* Name, AVornicTransformNode* Parent = nullptr)
		{
			T* Node = World->GetWorld()->SpawnActor<T>();
			Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Node->SetNodeName(Name);
			Package->AddEntity(FVornicEntityRef(Node));
			if (Parent)
			{
				Node->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
			}
			return Node;
		}

		// Gives an object node a 20-unit box body; the body is cooked off the game thread, so
		// frames run until it is there.
		void MakeSolidBox(AVornic3DObjectNode* Node)
		{
			Node->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-10), FVector(10)));
			bool bBuilt = false;
			Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
			EXPECT_TRUE(VornicTests::PumpUntil([&] {
				World->Tick();
				return bBuilt;
			}, 120.0));
		}

		std::unique_ptr<FPlayWorld> World;
		AVornicDocumentNode* Root = nullptr;
		UVornicData* Data = nullptr;
		UVornicPackage* Package = nullptr;
	};
}
