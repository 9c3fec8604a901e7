// A standalone viewer world whose event manager holds a dynamic graph built in the test: nodes with
// ports made as the diagram reader makes them, connections registered after their nodes, then the
// load finalisation and the set-up passes. Events are triggered by hand; frames run on the manual
// clock.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/Dynamic/VornicDynamicEvents.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "EventsSystems/VornicEventManager.h"

#include <gtest/gtest.h>
#include <string>

namespace VornicGraphTests
{
	using EType = EDynamicPortDataType;

	struct FIn
	{
		EType Type = EType::eInvalid;
		FVornicDynamicDataPtr Value;
		EPortAggregation Policy = EPortAggregation::None;
		bool bValid = true;
		bool bRequired = true;
	};

	struct FOut
	{
		EType Type = EType::eInvalid;
		EPortDataSource Source = EPortDataSource::None;
		int32 SourceIndex = -1;
		FVornicDynamicDataPtr Value;
		bool bValid = true;
	};

	inline FVornicDynamicDataPtr Bool(bool bValue) { return MakeDynamicData<FBooleanData>(bValue); }
	inline FVornicDynamicDataPtr Num(double Value) { return MakeDynamicData<FDoubleData>(Value); }
	inline FVornicDynamicDataPtr Int(int32 Value) { return MakeDynamicData<FIntegerData>(Value); }
	inline FVornicDynamicDataPtr Text(const TCHAR* Value) { return MakeDynamicData<FStringData>(FString(Value)); }

	// A value as short text for comparing: "none", "exec", "true", "2.5", "'ab'", "int 7", ...
	inline std::string Describe(const FVornicDynamicDataPtr& Value)
	{
		if (!Value)
		{
			return "none";
		}
		switch (Value->GetType())
		{
		case EType::eExecution:
			return "exec";
		case EType::eBoolean:
			return static_cast<const FBooleanData&>(*Value).Value ? "true" : "false";
		case EType::eNumber:
			return TCHAR_TO_UTF8(*VornicShortNumberText(static_cast<const FDoubleData&>(*Value).Value));
		case EType::eInteger:
			return "int " + std::to_string(static_cast<const FIntegerData&>(*Value).Value);
		case EType::eString:
			return std::string("'") + TCHAR_TO_UTF8(*static_cast<const FStringData&>(*Value).Value) + "'";
		default:
			return "type " + std::to_string(int(Value->GetType()));
		}
	}

	inline std::string Describe(const TArray<FVornicDynamicDataPtr>& Values)
	{
		std::string Out;
		for (const FVornicDynamicDataPtr& Value : Values)
		{
			Out += (Out.empty() ? "" : ", ") + Describe(Value);
		}
		return "[" + Out + "]";
	}

	class FGraphWorld
	{
	public:
		explicit FGraphWorld(const VornicPlayTests::FPlayOptions& Options = VornicPlayTests::FPlayOptions())
			: World(Options), Events(World.GameState ? World.GameState->EventManagerActor : nullptr)
		{
			EXPECT_NE(Events, nullptr);
		}

		// A node of the class with ports made as the diagram reader makes them for its kind.
		template <typename T>
		T* Node(EDynamicNodeKind Kind, TArray<FIn> Inputs, TArray<FOut> Outputs, const TCHAR* Name = TEXT(""))
		{
			T* Made = NewObject<T>(Events);
			Made->NodeKind = Kind;
			Made->NodeGUID = FVornicGUID(0, FGuid(0x6A, 0, 0, ++NumNodes));
			Made->NodeName = Name;
			for (const FIn& In : Inputs)
			{
				FVornicDynamicInputPortPtr Port = MakeShared<FVornicDynamicInputPort, ESPMode::ThreadSafe>();
				Port->Type = In.Type;
				Port->Data = In.Value;
				Port->AggregationPolicy = In.Policy;
				Port->bValid = In.bValid;
				Port->bRequired = In.bRequired;
				Port->Dynamicity = In.Value || In.Type == EType::eExecution ? EPortDynamicity::Static : EPortDynamicity::Undetermined;
				Made->InputPorts.Add(Port);
			}
			for (const FOut& Out : Outputs)
			{
				FVornicDynamicOutputPortPtr Port = MakeShared<FVornicDynamicOutputPort, ESPMode::ThreadSafe>();
				Port->Type = Out.Type;
				Port->DataSource = Out.Source;
				Port->SourceIndex = Out.SourceIndex;
				Port->bValid = Out.bValid;
				Port->Data = Out.Type == EType::eExecution ? MakeDynamicData<FExecutionData>() : Out.Value;
				if (Port->Data)
				{
					Port->Dynamicity = EPortDynamicity::Static;
				}
				else if (Out.Source == EPortDataSource::Input)
				{
					Port->Dynamicity = EPortDynamicity::Undetermined;
				}
				else if (Out.Source == EPortDataSource::Script || Kind == EDynamicNodeKind::Event)
				{
					Port->Dynamicity = EPortDynamicity::Dynamic;
				}
				else
				{
					Port->Dynamicity = Kind == EDynamicNodeKind::Operator ? EPortDynamicity::Undetermined
						: Kind == EDynamicNodeKind::State ? EPortDynamicity::Live : EPortDynamicity::Invalid;
				}
				Made->OutputPorts.Add(Port);
			}
			Made->InputConnections.SetNum(Made->InputPorts.Num());
			Events->AddDynamicNode(Made);
			Nodes.Add(Made);
			return Made;
		}

		// An event whose output 0 is its execution output and whose further outputs carry values.
		UVornicDynamicEvent* Event(TArray<EType> ValueOutputs = {})
		{
			TArray<FOut> Outputs{{EType::eExecution}};
			for (EType Type : ValueOutputs)
			{
				Outputs.Add({Type});
			}
			return Node<UVornicDynamicEvent>(EDynamicNodeKind::Event, {}, Outputs);
		}

		// A script response fed by a new event (OutStart): inputs [execution, then one per value type],
		// outputs [execution, then the given ones]; a value without a fixed one comes from the event.
		UVornicDynamicResponseScript* ScriptFedByEvent(const char* Source, const char* Function, TArray<FIn> Values, TArray<FOut> Outputs, bool bControl,
			UVornicDynamicEvent*& OutStart)
		{
			TArray<FIn> Inputs{{EType::eExecution}};
			Inputs.Append(Values);
			TArray<FOut> AllOutputs{{EType::eExecution}};
			AllOutputs.Append(Outputs);
			UVornicDynamicResponseScript* Script = Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, Inputs, AllOutputs, TEXT("Scripted"));
			Script->Script = UTF8_TO_TCHAR(Source);
			Script->ScriptFunctionName = UTF8_TO_TCHAR(Function);
			Script->bScriptControlExecution = bControl;
			TArray<EType> EventOutputs;
			for (const FIn& Each : Values)
			{
				EventOutputs.Add(Each.Type);
			}
			OutStart = Event(EventOutputs);
			Connect(OutStart, 0, Script, 0);
			for (int32 Index = 0; Index < Values.Num(); ++Index)
			{
				if (!Values[Index].Value)
				{
					Connect(OutStart, Index + 1, Script, Index + 1);
				}
			}
			return Script;
		}

		// A node with live outputs that the test changes by hand (as a state node does).
		UVornicDynamicNode* LiveSource(TArray<EType> Types)
		{
			TArray<FOut> Outputs;
			for (EType Type : Types)
			{
				Outputs.Add({Type});
			}
			return Node<UVornicDynamicNode>(EDynamicNodeKind::State, {}, Outputs);
		}

		UVornicDynamicConnection* Connect(UVornicDynamicNode* Source, int32 Output, UVornicDynamicNode* Target, int32 Input)
		{
			UVornicDynamicConnection* Connection = NewObject<UVornicDynamicConnection>(Events);
			Connection->SourceNodeGUID = Source->NodeGUID;
			Connection->SourceOutputIndex = Output;
			Connection->TargetNodeGUID = Target->NodeGUID;
			Connection->TargetInputIndex = Input;
			Events->AddDynamicConnection(Connection);
			Connections.Add(Connection);
			return Connection;
		}

		// Finalises every node and connection in load order and runs the set-up passes.
		void SetUp()
		{
			for (UVornicDynamicNode* Each : Nodes)
			{
				Each->FinalizeLoad();
			}
			for (UVornicDynamicConnection* Each : Connections)
			{
				Each->FinalizeLoad();
			}
			Events->SetUpDynamicSystems();
		}

		// Changes a live output as a state node does: the value first, then the notice.
		static void SetLive(UVornicDynamicNode* Source, int32 Output, const FVornicDynamicDataPtr& Value)
		{
			Source->OutputPorts[Output]->OnPreDataChanged(Value);
			Source->OutputPorts[Output]->OnDataChanged();
		}

		// The value a state node holds when the scene starts, as its announcement in the live pass
		// leaves it on its output and on every input connected to it.
		void SeedLive(UVornicDynamicNode* Source, int32 Output, const FVornicDynamicDataPtr& Value)
		{
			Source->OutputPorts[Output]->Data = Value;
			for (UVornicDynamicConnection* Each : Connections)
			{
				UVornicDynamicNode* Target = Each->TargetNode.Get();
				if (Each->SourceNode.Get() == Source && Each->SourceOutputIndex == Output && Target && Target->InputPorts.IsValidIndex(Each->TargetInputIndex))
				{
					FVornicDynamicInputPort& Input = *Target->InputPorts[Each->TargetInputIndex];
					Input.Data = VornicCoerceDataToPortType(Input.Type, Value);
				}
			}
		}

		VornicPlayTests::FPlayWorld World;
		AVornicEventManager* Events = nullptr;
		TArray<UVornicDynamicNode*> Nodes;
		TArray<UVornicDynamicConnection*> Connections;

	private:
		uint32 NumNodes = 0;
	};

	// Records the contexts with which an execution output fires, as a bound response would see them.
	// The record outlives this object (outputs can still fire while the graph is torn down after it).
	struct FFirings
	{
		FFirings(UVornicDynamicNode* Node, int32 Output)
			: Store(MakeShared<TArray<FVornicExecutionContextPtr>>()), Contexts(*Store)
		{
			Node->OutputPorts[Output]->ExecuteDelegate.AddLambda([Kept = Store](const FVornicExecutionContextPtr& Context) { Kept->Add(Context); });
		}
		FFirings(const FFirings&) = delete;
		FFirings& operator=(const FFirings&) = delete;
		int32 Num() const { return Contexts.Num(); }
		TSharedRef<TArray<FVornicExecutionContextPtr>> Store;
		TArray<FVornicExecutionContextPtr>& Contexts;
	};
}
