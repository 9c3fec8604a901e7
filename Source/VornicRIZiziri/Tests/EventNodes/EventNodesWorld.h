// A standalone viewer world with a scene (the main document node as root) and a dynamic graph: scene
// nodes are spawned into the main package, queries are registered with the scene's query manager,
// and event nodes get their enabled input (input 0) and parameters as the diagram reader makes them.
#pragma once

#include "../EventGraph/GraphTestWorld.h"

#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

namespace VornicEventNodeTests
{
	using namespace VornicGraphTests;

	// A leaf of a scene-node query: the verb by its text, the value as a text or as a number.
	inline TSharedPtr<FSceneNodeQueryClause> Leaf(int32 QueryType, const TCHAR* Verb, const FVariant& Value, const TCHAR* Name = nullptr)
	{
		auto Clause = MakeShared<FSceneNodeQueryClause>();
		Clause->QueryType = QueryType;
		Clause->ClauseData.Add(TEXT("Verb"), FVariant(FSceneNodeQueryClause::VerbToEnum(Verb)));
		Clause->ClauseData.Add(TEXT("Value"), Value);
		if (Name)
		{
			Clause->ClauseData.Add(TEXT("Name"), FVariant(FString(Name)));
		}
		return Clause;
	}

	inline TSharedPtr<FSceneNodeQueryClause> Combine(int32 NodeType, TArray<TSharedPtr<FSceneNodeQueryClause>> Children)
	{
		auto Clause = MakeShared<FSceneNodeQueryClause>();
		Clause->NodeType = NodeType;
		Clause->Children = MoveTemp(Children);
		return Clause;
	}

	inline FVariant Str(const TCHAR* Text) { return FVariant(FString(Text)); }

		// The value a run recorded for output Index of the event (none when there is none).
	inline FVornicDynamicDataPtr Reported(const FVornicExecutionContextPtr& Run, const UVornicDynamicNode* Event, int32 Index)
	{
		const TArray<FVornicDynamicDataPtr>* Values = Run ? Run->NodeData.Find(Event->NodeGUID) : nullptr;
		return Values && Values->IsValidIndex(Index) ? (*Values)[Index] : nullptr;
	}
	// The key of the scene node that a run reported on output Index of the event.
	inline FVornicGUID ReportedGuid(const FVornicExecutionContextPtr& Run, const UVornicDynamicNode* Event, int32 Index = 1)
	{
		const FSceneNodeData* Value = DynamicDataAs<FSceneNodeData>(Reported(Run, Event, Index), EType::eSceneNode);
		return Value ? Value->GetGUID() : FVornicGUID();
	}

	class FEventNodesTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Graph = std::make_unique<FGraphWorld>();
			Root = Graph->World.MakeMainDocument();
			Root->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Data = Graph->World.GameState->GetVornicData();
			Package = Data->GetPackage(UVornicData::MainPackageID);
			Queries = Graph->World.GameState->VornicQueryManagerInstance;
			ASSERT_NE(Package, nullptr);
			ASSERT_NE(Queries, nullptr);
		}
		void TearDown() override { Graph.reset(); }

		AVornicTransformNode* Spawn(const TCHAR* Name, AVornicTransformNode* Parent = nullptr)
		{
			AVornicTransformNode* Node = Graph->World.GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Node->SetNodeName(Name);
			Package->AddEntity(FVornicEntityRef(Node));
			Node->SetParent_Internal(Parent ? Parent : Root, FAttachmentTransformRules::KeepRelativeTransform);
			return Node;
		}

		// A query registered with the scene's query manager (not evaluated yet).
		TSharedPtr<FVornicSceneNodeQuery> Query(const TSharedPtr<FSceneNodeQueryClause>& Clause)
		{
			auto Made = MakeShared<FVornicSceneNodeQuery>();
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->RootClause = Clause;
			Queries->AddQuery(Made);
			return Made;
		}

		static FVornicDynamicDataPtr QueryValue(const TSharedPtr<FVornicSceneNodeQuery>& Of)
		{
			return MakeDynamicData<FSceneNodeQueryData>(Of->GetEntityGuid());
		}
		static FVornicDynamicDataPtr NodeValue(const AVornicTransformNode* Of) { return MakeDynamicData<FSceneNodeData>(Of->GetEntityGuid()); }

		// An event node of class T: input 0 enabled (no value leaves it without data), then the
		// parameters; output 0 execution, then value outputs.
		template <typename T>
		T* Event(TOptional<bool> bEnabled, TArray<FIn> Parameters = {}, TArray<EType> Values = {})
		{
			TArray<FIn> Inputs{{EType::eBoolean, bEnabled.IsSet() ? Bool(bEnabled.GetValue()) : nullptr}};
			Inputs.Append(Parameters);
			TArray<FOut> Outputs{{EType::eExecution}};
			for (EType Type : Values)
			{
				Outputs.Add({Type});
			}
			return Graph->Node<T>(EDynamicNodeKind::Event, Inputs, Outputs);
		}

		// Finalises the graph, runs its passes and its boot-up, as loading and the scene start do.
		void Boot()
		{
			Graph->SetUp();
			Graph->Events->OnPreSceneStart();
		}

		// A live change of an input, as a connected output announces it.
		static void Set(UVornicDynamicNode* Node, int32 Input, const FVornicDynamicDataPtr& Value)
		{
			Node->InputPorts[Input]->OnPreDataChanged(Value);
			Node->InputPorts[Input]->OnDataChanged();
		}

		std::unique_ptr<FGraphWorld> Graph;
		AVornicDocumentNode* Root = nullptr;
		UVornicData* Data = nullptr;
		UVornicPackage* Package = nullptr;
		UVornicQueryManager* Queries = nullptr;
	};
}
