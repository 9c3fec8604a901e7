// Records of the VR section's scene logic: disassembly and docking, scene variables and system groups,
// watched variables, socket snapping, legacy event-response systems and dynamic event diagrams.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventResponseSystemGroup.h"
#include "Misc/Variant.h"
#include "Readers/VornicLoadedActions.h"
#include "Readers/VornicLoadedNodes.h"
#include "Templates/UniquePtr.h"

struct FVornicLoadedDisassemblyStep
{
	FVornicGUID StepGUID;
	FVornicGUID SceneNodeGUID;
	FVornicGUID PreviousStepGUID;
};

// One disassembly process (handled once, not kept for finalisation).
struct VORNICRIZIZIRI_API FVornicLoadedDisassembly : FVornicLoadedActorData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Disassembly; }
	bool NeedFinalization() const override { return false; }
	TArray<FVornicLoadedDisassemblyStep> Steps;
};

// One docking link: the docked node's record (when this read made one), the target and the relative
// matrix in engine convention.
struct VORNICRIZIZIRI_API FVornicLoadedDocking : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Docking; }
	FVornicGUID TargetGUID;
	FMatrix RelativeMatrix = FMatrix::Identity;
	FVornicLoadedDataPtr DockedData;
};

// One scene variable as stored; the game thread parses InitialValue by type.
struct FVornicLoadedVariable
{
	FVornicGUID VariableGUID;
	EVariableType Type = EVariableType::STRING;
	FString TypeName;
	FString Name;
	FString InitialValue;
};

// The scene variables and event-response system groups of a VR section; the game thread takes the
// pointees over and empties both lists.
struct VORNICRIZIZIRI_API FVornicLoadedVREventData : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::VREventData; }
	TArray<TUniquePtr<FVornicLoadedVariable>> Variables;
	TArray<TUniquePtr<FEventResponseSystemGroup>> Groups;
};

// One watched variable; kind 0 watches through a sequence ("SequenceGUID" in Params).
struct VORNICRIZIZIRI_API FVornicWatchVariableLoadedData : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::WatchVariable; }
	FVornicGUID VariableGUID;
	int32 WatchKind = 0;
	TMap<FString, FString> Params;
};

struct VORNICRIZIZIRI_API FVornicLoadedSnapSettings : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::SnapSettings; }
	double SearchDistance = 0.0;
	double MaxAngle = 0.0;
	double ObstructionDistance = 0.0;
};

// The event of a legacy system: its kind code (0 to 19) and its parameters as texts.
struct VORNICRIZIZIRI_API FVornicLoadedEvent : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Event; }
	int32 EventType = 0;
	TMap<FString, FString> Params;
};

// One response of a legacy system: its kind code (0 to 31) and its parameters (texts or doubles).
struct VORNICRIZIZIRI_API FVornicLoadedResponse : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Response; }
	FVornicGUID ResponseGUID;
	int32 ResponseType = 0;
	TMap<FString, FVariant> Params;
	// Change-action responses only.
	FVornicLoadedActionPtr Action;
};

// A legacy event-response system; finished after its event and responses.
struct VORNICRIZIZIRI_API FVornicEventResponseSystem : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::EventResponseSystem; }
	FString Name;
	FVornicGUID SystemGUID = FVornicGUID::InvalidGUID;
	FVornicGUID GroupGUID = FVornicGUID::InvalidGUID;
	bool bEnabled = false;
	TSharedPtr<FVornicLoadedEvent> Event;
	TArray<TSharedPtr<FVornicLoadedResponse>> Responses;
};

// An event diagram with its whole JSON text; type 0 Default, 1 Template, 2 Dynamic.
struct VORNICRIZIZIRI_API FVornicLoadedEventDiagram : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::EventDiagram; }
	FVornicGUID DiagramGuid;
	FString DiagramName;
	FString JsonContent;
	int32 DiagramType = 0;
};

// A node of a dynamic diagram with its typed ports (addressed by index).
struct VORNICRIZIZIRI_API FVornicLoadedDynamicNode : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::DynamicNode; }
	bool NeedFinalization() const override { return true; }
	FVornicGUID NodeGuid;
	EDynamicNodeKind NodeKind = EDynamicNodeKind::Source;
	FString NodeName;
	FString Script;
	FString ScriptFunctionName;
	bool bScriptControlExecution = false;
	TArray<FVornicDynamicInputPortPtr> InputPorts;
	TArray<FVornicDynamicOutputPortPtr> OutputPorts;
};

// A connection of a dynamic diagram, from an output port to an input port.
struct VORNICRIZIZIRI_API FVornicLoadedDynamicConnection : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::DynamicConnection; }
	bool NeedFinalization() const override { return true; }
	FVornicGUID InNodeGuid;
	int32 InPortIndex = 0;
	FVornicGUID OutNodeGuid;
	int32 OutPortIndex = 0;
};
