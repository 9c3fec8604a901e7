// One machine's event graph for the routed event kinds: a viewer world whose event manager has a room
// clock in the given mode (none: a scene without a room), box nodes with keys that are the same on
// every machine, and event nodes whose firings are written to the machine's log. A host's recorded
// firings are handed to followers as the room would deliver them.
#pragma once

#include "../EventGraph/GraphTestWorld.h"
#include "../Play/GeometryFixture.h"

#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "EventsSystems/VornicRoomClock.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tests/GameThreadPump.h"

#include <string>
#include <vector>

namespace VornicEventNodeTests
{
	using namespace VornicGraphTests;

	struct FRoomGraph
	{
		static constexpr uint8 NoClock = 255;

		explicit FRoomGraph(uint8 ClockMode = NoClock)
		{
			if (ClockMode != NoClock)
			{
				Clock = NewObject<UVornicRoomClock>(G.Events);
				Clock->Mode = ClockMode;
				Clock->Owner = G.Events;
				G.Events->RoomClock = Clock;
			}
			G.World.MakeMainDocument();
			Package = G.World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
		}

		// A box node of 20 units under a key made of Seed, optionally below Parent.
		AVornic3DObjectNode* Box(uint32 Seed, const FVector& At, AVornicTransformNode* Parent = nullptr)
		{
			AVornic3DObjectNode* Node = G.World.GetWorld()->SpawnActor<AVornic3DObjectNode>();
			Node->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xB0, 0, 0, Seed)));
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
			// machine is.
			EXPECT_TRUE(VornicTests::PumpUntil([&] {
				G.World.Tick();
				return bBuilt;
			}, 120.0));
			Names.Add(Node->GetEntityGuid(), std::string("n") + std::to_string(Seed));
			return Node;
		}

		static FVornicDynamicDataPtr Key(AVornicTransformNode* Node) { return MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid()); }

		// An event node of the kind: input 0 enabled, then Inputs; output 0 execution, then Outputs.
		// Its runs are logged as "<Label> <values>".
		template <typename T>
		T* Event(const char* Label, TArray<FIn> Inputs, TArray<EType> Outputs, bool bEnabled = true)
		{
			Inputs.Insert(FIn{EType::eBoolean, Bool(bEnabled)}, 0);
			TArray<FOut> Outs{{EType::eExecution}};
			for (EType Type : Outputs)
			{
				Outs.Add({Type});
			}
			T* Made = G.Node<T>(EDynamicNodeKind::Event, Inputs, Outs);
			const std::string Name = Label;
			Made->OutputPorts[0]->ExecuteDelegate.AddLambda([this, Made, Name](const FVornicExecutionContextPtr& Context) {
				std::string Line = Name;
				const TArray<FVornicDynamicDataPtr>* Values = Context->NodeData.Find(Made->NodeGUID);
				for (int32 Index = 1; Values && Index < Values->Num(); ++Index)
				{
					Line += " " + Show((*Values)[Index]);
				}
				Log.push_back(Line);
			});
			return Made;
		}

		std::string Show(const FVornicDynamicDataPtr& Value) const
		{
			if (Value && Value->GetType() == EType::eSceneNode)
			{
				const FVornicGUID Guid = static_cast<const FSceneNodeData&>(*Value).GetGUID();
				const std::string* Name = Names.Find(Guid);
				return Name ? *Name : std::string("?") + TCHAR_TO_UTF8(*UVornicRoomClock::Key(Guid));
			}
			return Describe(Value);
		}

		// Finalises, runs the passes and boots the event nodes up, as the scene start does.
		void Start()
		{
			G.SetUp();
			G.Events->OnPreSceneStart();
		}

		// Changes an event node's enabled input as a connected state would.
		static void SetEnabled(UVornicDynamicEvent* Event, bool bEnabled)
		{
			Event->InputPorts[0]->Data = Bool(bEnabled);
			Event->InputPorts[0]->OnDataChanged();
		}

		// The firings the host's clock recorded since the last call, as frames for its followers.
		TArray<TSharedRef<FJsonObject>> TakeRecorded()
		{
			TArray<TSharedRef<FJsonObject>> Frames;
			for (; Sent < Clock->Unsent.Num(); ++Sent)
			{
				const TSharedRef<FJsonObject> Frame = MakeShared<FJsonObject>(*Clock->Unsent[Sent]);
				Frame->SetNumberField(TEXT("c"), ++FrameCounter);
				Frames.Add(Frame);
			}
			return Frames;
		}

		// Delivers frames to this machine and runs a frame.
		void Receive(const TArray<TSharedRef<FJsonObject>>& Frames)
		{
			for (const TSharedRef<FJsonObject>& Frame : Frames)
			{
				Clock->Receive(MakeShared<FJsonObject>(*Frame));
			}
			G.World.Tick();
		}

		// Declared first so that it outlives the world, whose end may still fire.
		std::vector<std::string> Log;
		FGraphWorld G;
		UVornicRoomClock* Clock = nullptr;
		UVornicPackage* Package = nullptr;
		TMap<FVornicGUID, std::string> Names;
		int32 Sent = 0;
		int32 FrameCounter = 0;
	};
}
