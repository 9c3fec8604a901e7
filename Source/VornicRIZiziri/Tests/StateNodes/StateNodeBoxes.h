// A 3D object node of the main package with a small box mesh built, for the overlap states' tests.
#pragma once

#include "../EventGraph/GraphTestWorld.h"
#include "../Play/GeometryFixture.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"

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
		Node->SetSectionGeometry(0, VornicPlayTests::MakeBoxGeometry(FVector(-10), FVector(10)));
		bool bBuilt = false;
		Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
		for (int32 Frame = 0; Frame < 600 && !bBuilt; ++Frame)
		{
			G.World.Tick();
		}
		EXPECT_TRUE(bBuilt);
		return Node;
	}
}
