// Content that is no scene node: quizzes, notes, voice commands, written languages, AI agents,
// animation sequences and scene states.
#include "AI/VornicAiAgent.h"
#include "Components/LightComponent.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Tools/VornicNote.h"
#include "Data/VornicNoteRecordingTask.h"
#include "Data/VornicPackage.h"
#include "Engine/Texture2D.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicLanguageManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedContent.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicLoadedQuiz.h"
#include "Readers/VornicReaderActor.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicNewStroke.h"
#include "UObject/Package.h"

void AVornicReaderActor::ApplyQuizData(AVornicQuizNode* Node, FVornicLoadedQuizNodeData* Record)
{
	if (!Node)
	{
		return;
	}
	Node->PanelSize = FVector2f(float(Record->Width), float(Record->Height));
	const FVornicLoadedQuizData* Quiz = Record->QuizData.Get();
	const FString ListName = TEXT("QuestionList_") + FGuid::NewGuid().ToString(EGuidFormats::Digits).ToUpper();
	// The quiz node owns its question list (the reader actor ends with the read).
	UVornicQuestionList* List = NewObject<UVornicQuestionList>(Node, FName(*ListName));
	if (Quiz)
	{
		List->Title = Quiz->Title;
		List->Type = Quiz->QuizType == 0 ? TEXT("Quiz") : TEXT("Survey");
		List->timeLimit = Quiz->TimeLimit;
		List->bShowCorrectAnswers = Quiz->bShowCorrectAnswers;
		List->bShowFinalMark = Quiz->bShowFinalMark;
		List->MarkVariable = Quiz->MarkVariable;
		if (Quiz->Image)
		{
			List->Image = Cast<UTexture2D>(Quiz->Image->Object);
			List->ImageFile = Quiz->Image->FilePath;
		}
		TSharedPtr<FQuizStyle> Style = MakeShared<FQuizStyle>();
		Style->PrimaryColor = Quiz->Style.PrimaryColor;
		Style->SecondaryColor = Quiz->Style.SecondaryColor;
		Style->BorderColor = Quiz->Style.BorderColor;
		Style->BackgroundColor = Quiz->Style.BackgroundColor;
		Style->BackgroundAlpha = Quiz->Style.BackgroundAlpha;
		List->Style = Style;

		for (const TUniquePtr<FVornicLoadedQuestion>& Loaded : Quiz->Questions)
		{
			if (!Loaded)
			{
				continue;
			}
			UVornicQuestion* Question = NewObject<UVornicQuestion>(List);
			Question->ID = Loaded->ID;
			Question->Text = Loaded->Text;
			Question->AttachedNodes = Loaded->AttachedNodes;
			Question->bGlow = Loaded->bGlow;
			if (Loaded->GetQuestionType() == 1)
			{
				Question->NumberOfStars = static_cast<const FVornicLoadedRatingQuestion&>(*Loaded).NumberOfStars;
				Question->Type = EQuestionType::eSTAR_RATING;
			}
			else
			{
				const FVornicLoadedMultiChoiceQuestion& Choice = static_cast<const FVornicLoadedMultiChoiceQuestion&>(*Loaded);
				if (Choice.ChoiceType == 1)
				{
					Question->Type = EQuestionType::eMULTI_CHOICE;
				}
				else if (Choice.ChoiceType == 0)
				{
					Question->Type = EQuestionType::eSCENE_NODE_MULTI_CHOICE;
				}
				Question->GradingMode = Choice.GradingMode == 1 ? EQuestionGradingMode::eALL
					: Choice.GradingMode == 2 ? EQuestionGradingMode::eANY
											  : EQuestionGradingMode::eSINGLE;
				Question->bUseMarks = Choice.bUseMarks;
				for (const TUniquePtr<FVornicLoadedMultiChoiceAnswer>& Answer : Choice.Answers)
				{
					if (!Answer)
					{
						continue;
					}
					if (Choice.ChoiceType == 1)
					{
						UVornicTextAnswer* Text = NewObject<UVornicTextAnswer>(Question);
						Text->GUID = Answer->ChoiceGUID;
						Text->label = Answer->Label;
						Text->CorrectAnswer = Answer->bCorrectAnswer;
						Text->Mark = Answer->Mark;
						// A choice read as the other kind gives an empty text.
						if (const auto* Read = dynamic_cast<const FVornicLoadedTextChoice*>(Answer.Get()))
						{
							Text->Text = Read->Text;
						}
						Question->Options.Add(Text);
					}
					else if (Choice.ChoiceType == 0)
					{
						UVornicSceneNodeAnswer* NodeAnswer = NewObject<UVornicSceneNodeAnswer>(Question);
						NodeAnswer->GUID = Answer->ChoiceGUID;
						NodeAnswer->label = Answer->Label;
						NodeAnswer->CorrectAnswer = Answer->bCorrectAnswer;
						NodeAnswer->Mark = Answer->Mark;
						// A choice read as the other kind gives no node.
						if (const auto* Read = dynamic_cast<const FVornicLoadedNodeChoice*>(Answer.Get()))
						{
							NodeAnswer->NodeID = Read->NodeID;
						}
						Question->Options.Add(NodeAnswer);
					}
				}
			}
			List->Questions.Add(Question->ID, Question);
		}
	}
	Node->QuizData = List;
}

void AVornicReaderActor::FinishLoadNote(FVornicLoadedData* Record)
{
	FVornicLoadedNote& Loaded = static_cast<FVornicLoadedNote&>(*Record);
	// The scene's data's own (its strokes the note's): they go with the scene.
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	UVornicNote* Note = NewObject<UVornicNote>(Data ? static_cast<UObject*>(Data) : this);
	Note->Text = FText::FromString(Loaded.Text.ToString());
	Note->ViewRotation = Loaded.Rotation;
	Note->ViewLocation = Loaded.Location;
	if (Loaded.CaptureImage)
	{
		Note->CaptureTexture = Cast<UTexture2D>(Loaded.CaptureImage->Object);
	}
	for (TArray<FVector>& Points : Loaded.Strokes)
	{
		UStroke* Stroke = NewObject<UStroke>(Note);
		Stroke->Points = MoveTemp(Points);
		Note->Strokes.Add(Stroke);
	}
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	UVornicAsyncTaskManager* Tasks = GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
	// One slot per recording, in document order; each read fills its own slot.
	for (const FString& Path : Loaded.VoiceRecordings)
	{
		Note->VoiceRecordings.Add(nullptr);
		const int32 Number = Note->VoiceRecordings.Num();
		Note->LastRecordingNumber = uint8(FVornicReadNoteRecordingTask::StoredNumber(Number));
		if (Tasks)
		{
			Tasks->QueueAsyncTask(new FVornicReadNoteRecordingTask(Note, Path, Number));
		}
	}
	if (Data)
	{
		Data->AddNote(Note);
	}
	Record->Object = Note;
}

void AVornicReaderActor::FinishLoadVoiceCommand(FVornicLoadedData* Record)
{
	const FVornicLoadedVoiceCommand& Loaded = static_cast<const FVornicLoadedVoiceCommand&>(*Record);
	FVornicVoiceCommand Command;
	Command.CommandGUID = Loaded.CommandGuid;
	Command.CommandName = Loaded.CommandName;
	for (const TPair<FString, FString>& Entry : Loaded.LocalizedCommands)
	{
		TArray<FString> Phrases;
		Entry.Value.ParseIntoArray(Phrases, TEXT(","), true);
		for (FString& Phrase : Phrases)
		{
			Phrase.TrimStartAndEndInline();
			if (!Phrase.IsEmpty())
			{
				Command.LocalizedCommands.Add(Entry.Key, Phrase);
			}
		}
	}
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		Data->AddVoiceCommand(Command);
	}
}

void AVornicReaderActor::FinishLoadWrittenLanguage(FVornicLoadedData* Record)
{
	const FVornicLoadedWrittenLanguage& Loaded = static_cast<const FVornicLoadedWrittenLanguage&>(*Record);
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		Data->AddWrittenLanguage(Loaded.LocaleTag, Loaded.Guids);
	}
	if (UVornicLanguageManager* Languages = GameState ? GameState->LanguageManagerInstance : nullptr)
	{
		Languages->SetLanguageTranslationMap(Loaded.LocaleTag, Loaded.Translations);
	}
}

void AVornicReaderActor::FinishLoadAIAgent(FVornicLoadedData* Record)
{
	const FVornicLoadedAIAgent& Loaded = static_cast<const FVornicLoadedAIAgent&>(*Record);
	RequestAudioInputPermission();
	UWorld* World = GetWorld();
	AVornicAiAgent* Agent = World ? World->SpawnActor<AVornicAiAgent>() : nullptr;
	if (!Agent)
	{
		return;
	}
	Agent->SetSystemContextMessage(Loaded.Instructions);
	Agent->SetEnableTTS(Loaded.bVoiceEnabled);
	Agent->SetVariableByGUID(Loaded.VariableGuid);
	Agent->SetVoiceName(Loaded.VoicePreset);
	Agent->SetContextSize(Loaded.ResponseMaxLength);
	Agent->SetAiName(Loaded.Name);
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	// The current user's key goes only to agents of a standalone viewer.
	if (NetMode == NM_Standalone && GameInstance)
	{
		Agent->Server_SetApiKey(GameInstance->GetAccountAIKey());
	}
	if (GameState)
	{
		GameState->AddAiAgent(Loaded.Name, Agent);
	}
	if (GameInstance)
	{
		GameInstance->bSceneHasAIAgent = true;
	}
	Agent->SetConnectionType(Loaded.ConnectionType.Equals(TEXT("Realtime"), ESearchCase::IgnoreCase) ? EVornicAIConnectionType::eRealtime
																									 : EVornicAIConnectionType::eREST);
	Record->Object = Agent;
}

// Sequences and scene states ---------------------------------------------------------------------

void AVornicReaderActor::ApplyAnimSeqData(AVornicAnimationSequence* Sequence, FVornicLoadedAnimSeq* Record)
{
	Sequence->GameState = GameState;
	Sequence->SetFullRange(Record->FirstFrameNumber, Record->LastFrameNumber);
	if (Sequence->HasAuthority())
	{
		Sequence->CurrentFrameAsFloat = float(Record->ActiveFrameNumber);
	}
	Sequence->SequenceGUID = Record->GUID;
	Sequence->UniqueName = Record->UniName;
	Sequence->SequenceName = Record->Name;
	Sequence->SetPlayRangeStartFrame(float(Record->FirstFrameNumber));
	Sequence->SetPlayRangeEndFrame(float(Record->LastFrameNumber));

	TMap<FVornicGUID, TArray<FVornicTransformKeyFrame>> Keys;
	for (const TPair<FVornicGUID, TArray<FVornicLoadedAnimSeq::FTransformKey>>& Entry : Record->TransformKeys)
	{
		TArray<FVornicTransformKeyFrame>& Frames = Keys.Add(Entry.Key);
		for (const FVornicLoadedAnimSeq::FTransformKey& Key : Entry.Value)
		{
			FVornicTransformKeyFrame Frame;
			Frame.Frame = Key.Key;
			Frame.Matrix = Key.Value.Key;
			Frame.CenterHint = Key.Value.Value;
			Frames.Add(Frame);
		}
	}
	Sequence->AddAllKeyFrames(0, 0, Record->AnimatedNodes, Keys);
	for (const FVornicLoadedAnimSeq::KeyMaterial& Key : Record->MaterialKeys)
	{
		Sequence->AddKeyFrame(Key.NodeGuid, Key.Frame, Key.Material ? Cast<UVornicBasicMaterial>(Key.Material->Object) : nullptr);
	}
	for (const FVornicLoadedAnimSeq::KeyLight& Key : Record->LightKeys)
	{
		Sequence->AddKeyFrame(Key.NodeGuid, Key.Frame, Key.Light ? Cast<ULightComponent>(Key.Light->Object) : nullptr);
	}
	for (const FVornicLoadedAnimSeq::KeyHideShow& Key : Record->HideShowKeys)
	{
		Sequence->AddKeyFrame(Key.NodeGuid, Key.Frame, !Key.bHidden);
	}
	for (const FVornicLoadedAnimSeq::KeyMorph& Key : Record->MorphKeys)
	{
		Sequence->AddKeyFrame(Key.TargetGuid, Key.Frame, Key.Weight);
	}
}

void AVornicReaderActor::FinishLoadAnimSequence(AVornicAnimationSequence* Sequence, FVornicLoadedData* Record)
{
	ApplyAnimSeqData(Sequence, static_cast<FVornicLoadedAnimSeq*>(Record));
	UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr;
	if (Sequence->SequenceGUID.IsValid() && IsValid(Package))
	{
		Package->AddSequence(Sequence);
	}
}

void AVornicReaderActor::ApplySceneStateData(AVornicSceneState* State, FVornicLoadedSceneState* Record)
{
	State->bApplyHiddenAttributes = Record->bApplyHiddenAttributes;
	State->bApplyLights = Record->bApplyLights;
	State->bApplyMaterials = Record->bApplyMaterials;
	State->bApplyRenderingInfo = Record->bApplyRenderingInfo;
	State->bApplyTransforms = Record->bApplyTransforms;
	State->bApplyTransformAnimation = Record->bApplyTransformAnimation;
	State->bApplyCamera = Record->bApplyCamera;
	State->CameraLocation = Record->CameraLocation;
	State->CameraDirection = Record->CameraDirection;
	State->GroupGUID = Record->GroupGuid;
	if (Record->RenderInfo)
	{
		State->RenderInfo = Record->RenderInfo->RenderInfo;
	}
	State->bIsInitialSceneState = Record->bIsInitial;
	State->bRootsRecorded = !Record->bIsInitial && Record->bNewStateFormat;
	State->IdsOfNodesShownAtCreationTime = Record->ShownNodes;
	State->ConsideredRoots = Record->ConsideredRoots;
	if (!Record->bIsInitial && ReaderPackage && ReaderPackage->InitialSceneState)
	{
		State->InitialSceneState = Cast<AVornicSceneState>(ReaderPackage->InitialSceneState->Object);
	}
	if (Record->Image)
	{
		State->Image = Cast<UTexture>(Record->Image->Object);
	}
}

void AVornicReaderActor::FinishLoadSceneState(AVornicSceneState* State, FVornicLoadedData* Record)
{
	FVornicLoadedSceneState* Loaded = static_cast<FVornicLoadedSceneState*>(Record);
	// Scene states read from a document are never the run's extra ones.
	State->bExtra = false;
	ApplySceneStateData(State, Loaded);
	ApplyAnimSeqData(State, Loaded);
	State->SceneStateGUID = Record->GUID;
	State->SetupSceneState();
	if (UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr; IsValid(Package))
	{
		Package->AddSceneState(State);
	}
}
