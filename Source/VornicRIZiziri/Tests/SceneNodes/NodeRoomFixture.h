// A room of the viewer for node tests: the host's loaded nodes of the main package and the joined
// clients' copies of them, finalised as each client's own loading would.
#pragma once

#include "../Play/ViewerRoomFixture.h"

#include "SceneNodes/VornicTransformNode.h"

namespace VornicNodeTests
{
	class FNodeRoomTest : public VornicPlayTests::FViewerRoomTest
	{
	protected:
		// The client's own reading of the scene made the main package there.
		void PrepareClientScene(int32 Index)
		{
			AVornicViewerGameState* ClientState = Session->GetClientWorld(Index)->GetGameState<AVornicViewerGameState>();
			ASSERT_NE(ClientState, nullptr);
			ASSERT_TRUE(Session->TickUntil([&] { return ClientState->GetVornicData() != nullptr; }));
			if (!ClientState->GetVornicData()->GetPackage(UVornicData::MainPackageID))
			{
				ClientState->GetVornicData()->AddPackage(UVornicData::MainPackageID);
			}
		}

		// A node of class T in the host's main package, not yet finalised.
		template <typename T = AVornicTransformNode>
		T* HostSpawn(const TCHAR* Name)
		{
			T* Node = Host->SpawnActor<T>();
			Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Node->SetNodeName(Name);
			Package->AddEntity(FVornicEntityRef(Node));
			return Node;
		}

		// A loaded node of the host's main package.
		template <typename T = AVornicTransformNode>
		T* HostNode(const TCHAR* Name)
		{
			T* Node = HostSpawn<T>(Name);
			Node->FinalizeLoad();
			return Node;
		}

		// A client's copy of a host node once it arrived, finalised as that client's loading would.
		template <typename T>
		T* Arrived(int32 Index, T* HostObject)
		{
			T* Copy = nullptr;
			EXPECT_TRUE(Session->TickUntil([&] { return (Copy = CopyOn(Index, HostObject)) != nullptr; }));
			if (Copy && !Copy->IsLoadFinalized())
			{
				Copy->FinalizeLoad();
			}
			return Copy;
		}
	};
}
