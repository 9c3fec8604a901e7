// A 3D object node of the main package with a small box mesh built, for the overlap states' tests.
#pragma once

#include "../EventGraph/GraphTestWorld.h"
#include "../Play/GeometryFixture.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tests/GameThreadPump.h"

namespace VornicGraphTests
{
	inline AVornic3DObjectNode* SpawnBoxNode(FGraphWorld& G, UVornicPackage* Package, const FVector& At, AVornicTransformNode* Parent = nullptr)
	{
		AVornic3DObjectNode* Node = G.World.GetWorld()->SpawnActor<AVornic3DObjectNode>();
		Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddEntity(FVornicEntityRef(Node));
		if (Parent)
		{
			Node->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
		}
		Node->SetActorLocation(At);
		Node->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-10), FVector(10)));
		bool bBuilt = false;
		Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
		// The mesh is built off the game thread: frames run until it is there, however loaded the
		// machine is (bounded only as a guard against a build that never ends).
		EXPECT_TRUE(VornicTests::PumpUntil([&] {
			G.World.Tick();
			return bBuilt;
		}, 120.0));
		return Node;
	}
}
