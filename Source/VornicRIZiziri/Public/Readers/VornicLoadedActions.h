// Action records: a node's action, the actions made from node attributes and the actions of event
// responses; the second code is the action kind.
#pragma once

#include "Actions/VornicActionComponent.h"
#include "CoreMinimal.h"
#include "Readers/VornicLoadedData.h"

// Action kinds answered by GetActionType.
namespace EVornicLoadedActionKind
{
enum Type : int32
{
	Multi = 0,
	SceneState = 1,
	MsgBox = 2,
	URL = 3,
	Sound = 4,
	PlaySeq = 5,
	PlayAnim = 6,
	StopAnim = 7,
	Video = 8,
	LoadScene = 9,
	Import = 10,
	Grab = 11,
	GrabSeq = 12,
	Climb = 13,
};
}

struct VORNICRIZIZIRI_API FVornicLoadedAction : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Action; }
	bool NeedFinalization() const override { return true; }
	virtual int32 GetActionType() const = 0;

	TriggerChannel Channel = TriggerChannel::Channel_Null;
	// Drawn from the read's action counter when the record is made (the first is 1).
	int32 ActionID = 0;
	bool bResponseAction = false;
};

using FVornicLoadedActionPtr = TSharedPtr<FVornicLoadedAction>;

struct VORNICRIZIZIRI_API FVornicLoadedMultiAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::Multi; }
	uint8 TriggerMode = 0;
	int32 CurrentIndex = 0;
	TArray<FVornicLoadedActionPtr> SubActions;
};

struct VORNICRIZIZIRI_API FVornicLoadedSceneStateAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::SceneState; }
	bool bByIndex = false;
	int32 Index = 0;
	FString SceneStateName;
	FVornicGUID SceneStateGUID;
};

struct VORNICRIZIZIRI_API FVornicLoadedMsgBoxAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::MsgBox; }
	FString Text;
	FString Title;
};

struct VORNICRIZIZIRI_API FVornicLoadedURLAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::URL; }
	FString URL;
};

struct VORNICRIZIZIRI_API FVornicLoadedSoundAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::Sound; }
	FString FileName;
	bool bLoop = false;
	bool bStartActive = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedPlaySeqAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::PlaySeq; }
	FVornicGUID SequenceGUID;
	FString SequenceName;
	bool bLoop = false;
	bool bStartActive = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedPlayAnimAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::PlayAnim; }
	int32 StartFrame = 0;
	int32 EndFrame = 0;
	bool bFullAnimation = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedStopAnimAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::StopAnim; }
};

struct VORNICRIZIZIRI_API FVornicLoadedVideoAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::Video; }
	FVornicGUID MaterialGUID;
	int32 Time = 0;
	// NONE 0, TOGGLE 1, PLAY 2, PAUSE 3, SEEK 4, PLAY_DURATION 5.
	uint8 VideoType = 0;
};

struct VORNICRIZIZIRI_API FVornicLoadedLoadSceneAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::LoadScene; }
	FString URL;
};

struct VORNICRIZIZIRI_API FVornicLoadedImportAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::Import; }
	FString URL;
};

struct VORNICRIZIZIRI_API FVornicLoadedGrabAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::Grab; }
};

struct VORNICRIZIZIRI_API FVornicLoadedGrabSeqAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::GrabSeq; }
	FString SequenceName;
	FVornicGUID SequenceGUID;
	float Scale = 0.0f;
};

struct VORNICRIZIZIRI_API FVornicLoadedClimbAction : FVornicLoadedAction
{
	int32 GetActionType() const override { return EVornicLoadedActionKind::Climb; }
};
