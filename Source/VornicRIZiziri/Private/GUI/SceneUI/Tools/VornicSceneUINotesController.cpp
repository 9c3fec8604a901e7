/*
 * Runs the notes tool by linking the notes panel, the scene's note objects, the dashboard session
 * and the world's pins, drawing and audio actors. Panel events arrive with a note key, FindNote
 * resolves it, the handler changes the note, and RefreshNotes rebuilds rows, key map and pins.
 * That map is filled only there, so a new note must be refreshed before it is opened by key. Edits
 * turn a sent note back to Local; saving gathers it into a record, and the asynchronous answer is
 * merged back. Photo and voice references stay parallel to their media arrays, an empty one
 * meaning not uploaded.
 */
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "Characters/VornicLocalPlayer.h"
#include "GUI/SceneUI/VornicSceneUIController.h"

#include "Blueprint/WidgetTree.h"
#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Pawn.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/SceneUI/Tools/VornicSceneUICaptureOverlay.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Interaction/VornicDrawingMode.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicNotePin.h"
#include "Tools/VornicShutterSound.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/PlayerController.h"
#include "ImageUtils.h"
#include "Managers/VornicDashboardNote.h"
#include "Managers/VornicDashboardPool.h"
#include "Managers/VornicDashboardSession.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Misc/LimitSetting.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tools/VornicFeedbackCards.h"
#include "Tools/VornicNote.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VornicVoiceManager.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVornicNotes, Log, All);

namespace VornicSceneUINotesController
{
	// The card id used for notes that belong to no particular card: GatherNote writes it, and
	// AdoptPool recognises it and leaves the card name empty.
	const TCHAR* const GeneralCardCid = TEXT("card:general-notes");

	// What the pool's and the room's files may make a note hold.
	const TLimitSetting<int32> MaxStrokesSetting(TEXT("VornicNotes"), TEXT("MaxStrokes"), UVornicSceneUINotesController::MaxStrokes, 0);
	// StrokesFromJson reads the stroke and point caps once per file. Going over any of them drops
	// the whole drawing, not just the excess.
	const TLimitSetting<int32> MaxPointsPerStrokeSetting(TEXT("VornicNotes"), TEXT("MaxPointsPerStroke"), UVornicSceneUINotesController::MaxPointsPerStroke, 2);
	const TLimitSetting<int32> MaxPointsPerNoteSetting(TEXT("VornicNotes"), TEXT("MaxPointsPerNote"), UVornicSceneUINotesController::MaxPointsPerNote, 2);
	// Applies to downloaded files and to sound about to be sent. WavFromPcm narrows the length to
	// 32 bits after checking this cap, so the cap must not exceed MAX_int32.
	const TLimitSetting<int64> MaxMediaBytesSetting(TEXT("VornicNotes"), TEXT("MaxMediaBytes"), UVornicSceneUINotesController::MaxMediaBytes, 1, MAX_int32);
	const TLimitSetting<int32> MaxImageSideSetting(TEXT("VornicNotes"), TEXT("MaxImageSide"), UVornicSceneUINotesController::MaxImageSide, 1, 16384);

	// Ids, keys and references are compared without regard to case. Two empty strings count as
	// equal, so a caller for whom empty means none has to test for that itself.
	bool SameText(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}

	// Order counts: the same references in another order are a change, because each position
	// belongs to a media slot.
	bool SameRefs(const TArray<FString>& A, const TArray<FString>& B)
	{
		if (A.Num() != B.Num())
		{
			return false;
		}
		for (int32 I = 0; I < A.Num(); ++I)
		{
			if (!SameText(A[I], B[I]))
			{
				return false;
			}
		}
		return true;
	}

	// Lower case matches the lowered keys used in the note maps.
	FString NewNoteId()
	{
		return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	}

	// Little-endian, as RIFF files store numbers: the bytes 24 00 00 00 in hexadecimal give 36.
	// Widening before the shift keeps a high top byte from reaching the sign bit of an int.
	uint32 ReadU32(const uint8* At)
	{
		return uint32(At[0]) | (uint32(At[1]) << 8) | (uint32(At[2]) << 16) | (uint32(At[3]) << 24);
	}

	uint16 ReadU16(const uint8* At)
	{
		return uint16(At[0] | (At[1] << 8));
	}

	// The reverse of ReadU32, lowest byte first: 16000 is 3E80 in hexadecimal and is written as 80
	// 3E 00 00.
	void PutU32(uint8* At, uint32 Value)
	{
		for (int32 I = 0; I < 4; ++I)
		{
			At[I] = uint8(Value >> (8 * I));
		}
	}

	// Walks the chunks of a RIFF WAVE file: the data chunk of 16-bit integer PCM, clipped to the
	// bytes present. Offsets are 64-bit so no size can wrap them.
	bool FindPcmData(const TArray<uint8>& Wav, int64& OutOffset, int64& OutLength)
	{
		const int64 Size = Wav.Num();
		const uint8* Bytes = Wav.GetData();
		// The length is tested before the bytes are compared, so a short file is never read past
		// its end. Twenty bytes are the 12-byte file header plus one 8-byte chunk header, the
		// least that can hold a chunk.
		if (Size < 12 || std::memcmp(Bytes, "RIFF", 4) != 0 || std::memcmp(Bytes + 8, "WAVE", 4) != 0 || Size < 20)
		{
			return false;
		}
		bool bFormat = false;
		uint16 Tag = 0;
		uint16 Bits = 0;
		int64 Chunk = 12;
		while (Chunk + 8 <= Size)
		{
			const uint8* Head = Bytes + Chunk;
			const int64 ChunkSize = ReadU32(Head + 4);
			const int64 Data = Chunk + 8;
			// The format fields are read only when 16 bytes of them are present. The tag is at the
			// start of the chunk and the bits per sample at offset 14.
			if (std::memcmp(Head, "fmt ", 4) == 0 && ChunkSize >= 16 && Data + 16 <= Size)
			{
				bFormat = true;
				Tag = ReadU16(Bytes + Data);
				Bits = ReadU16(Bytes + Data + 14);
			}
			else if (std::memcmp(Head, "data", 4) == 0)
			{
				// A header may promise more than the file holds: a data chunk claiming 1000 bytes
				// with 600 left yields 600.
				const int64 Length = FMath::Min(ChunkSize, Size - Data);
				// The first data chunk decides. It must follow a format chunk with tag 1, which is
				// integer PCM, and 16 bits, and it must not be empty.
				if (!bFormat || Tag != 1 || Bits != 16 || Length <= 0)
				{
					return false;
				}
				OutOffset = Data;
				OutLength = Length;
				return true;
			}
			// Chunks are padded to an even length. One with 5 bytes of data starting at 20 is
			// followed by the next at 26. Data already lies past the chunk header, so a size of 0
			// still moves forward and the loop ends.
			Chunk = Data + ChunkSize + (ChunkSize & 1);
		}
		return false;
	}

	// The number is unique only within its note, so a playing recording is identified by the note
	// key and this id together.
	FString RecordingIdOf(const UVoiceRecordings* Recording)
	{
		return FString::FromInt(Recording->Number);
	}
}

// ---- links -------------------------------------------------------------------------------------

AVornicViewerGameState* UVornicSceneUINotesController::GetGameState() const
{
	UWorld* World = GetWorldSafe();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return IsValid(State) && !State->IsActorBeingDestroyed() ? State : nullptr;
}

UVornicData* UVornicSceneUINotesController::GetSimData() const
{
	AVornicViewerGameState* State = GetGameState();
	return State ? State->GetVornicData() : nullptr;
}

UVornicDashboardSession* UVornicSceneUINotesController::GetSession() const
{
	AVornicViewerGameState* State = GetGameState();
	return State ? State->DashboardSession : nullptr;
}

UVornicSceneUIRootBase* UVornicSceneUINotesController::GetRoot() const
{
	return Owner ? Owner->Root : nullptr;
}

UVornicSceneUINotesPanel* UVornicSceneUINotesController::GetPanel() const
{
	UVornicSceneUIRootBase* Root = GetRoot();
	return Root ? Cast<UVornicSceneUINotesPanel>(Root->NotesPanel) : nullptr;
}

UWorld* UVornicSceneUINotesController::GetWorldSafe() const
{
	AVornicHUD* Hud = Owner ? Owner->Hud.Get() : nullptr;
	return Hud ? Hud->GetWorld() : nullptr;
}

// Empty without a session. AdoptPool and ApplyReplies test for that before comparing, so rows
// without a user GUID are not taken for the user's own.
FString UVornicSceneUINotesController::MyGuid() const
{
	UVornicDashboardSession* Session = GetSession();
	return Session ? Session->UserGuid : FString();
}

// Local time to the minute, date first. SplitStamp depends on the single blank between date and
// time, and the year-first order lets stamps be sorted as text.
FString UVornicSceneUINotesController::Now()
{
	return FDateTime::Now().ToString(TEXT("%Y-%m-%d %H:%M"));
}

// ---- binding ------------------------------------------------------------------------------------

void UVornicSceneUINotesController::BindRoot(UVornicSceneUIRootBase* Root)
{
	if (!Root)
	{
		return;
	}
	if (UVornicSceneUINotesPanel* Panel = Cast<UVornicSceneUINotesPanel>(Root->NotesPanel))
	{
		Panel->OnCreateNote.AddUObject(this, &UVornicSceneUINotesController::HandleCreateNote);
		Panel->OnSaveNote.AddUObject(this, &UVornicSceneUINotesController::HandleSaveNote);
		Panel->OnDeleteNote.AddUObject(this, &UVornicSceneUINotesController::HandleDeleteNote);
		Panel->OnNoteTitle.AddUObject(this, &UVornicSceneUINotesController::HandleNoteTitle);
		Panel->OnNoteDescription.AddUObject(this, &UVornicSceneUINotesController::HandleNoteDescription);
		Panel->OnNoteDevice.AddUObject(this, &UVornicSceneUINotesController::HandleNoteDevice);
		Panel->OnNoteRecordToggled.AddUObject(this, &UVornicSceneUINotesController::HandleNoteRecordToggled);
		Panel->OnPlayRecording.AddUObject(this, &UVornicSceneUINotesController::HandlePlayRecording);
		Panel->OnDeleteRecording.AddUObject(this, &UVornicSceneUINotesController::HandleDeleteRecording);
		Panel->OnTakeSnapshot.AddUObject(this, &UVornicSceneUINotesController::HandleTakeSnapshot);
		Panel->OnRemoveSnapshot.AddUObject(this, &UVornicSceneUINotesController::HandleRemoveSnapshot);
		Panel->OnReplyStarted.AddUObject(this, &UVornicSceneUINotesController::HandleReplyStarted);
		Panel->OnNoteDrawToggled.AddUObject(this, &UVornicSceneUINotesController::HandleNoteDrawToggled);
		Panel->OnScopeChanged.AddUObject(this, &UVornicSceneUINotesController::HandleScopeChanged);
		Panel->OnGroupingChanged.AddUObject(this, &UVornicSceneUINotesController::HandleGroupingChanged);
		Panel->OnPinFocusChanged.AddUObject(this, &UVornicSceneUINotesController::HandlePinFocusChanged);
		Panel->OnViewNote.AddUObject(this, &UVornicSceneUINotesController::HandleViewNote);
		Panel->OnNoteOpened.AddUObject(this, &UVornicSceneUINotesController::HandleNoteOpened);
		Panel->OnNoteClosed.AddUObject(this, &UVornicSceneUINotesController::HandleNoteClosed);
	}
	Root->OnUIVisibilityChanged.AddUObject(this, &UVornicSceneUINotesController::HandleShellVisibilityChanged);
}

// Undoes BindRoot and ends what the controller has running in the world. It also works with a null
// root, in which case only the capture, the drawing and the pins are cleaned up.
void UVornicSceneUINotesController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (Root)
	{
		if (UVornicSceneUINotesPanel* Panel = Cast<UVornicSceneUINotesPanel>(Root->NotesPanel))
		{
			Panel->OnCreateNote.RemoveAll(this);
			Panel->OnSaveNote.RemoveAll(this);
			Panel->OnDeleteNote.RemoveAll(this);
			Panel->OnNoteTitle.RemoveAll(this);
			Panel->OnNoteDescription.RemoveAll(this);
			Panel->OnNoteDevice.RemoveAll(this);
			Panel->OnNoteRecordToggled.RemoveAll(this);
			Panel->OnPlayRecording.RemoveAll(this);
			Panel->OnDeleteRecording.RemoveAll(this);
			Panel->OnTakeSnapshot.RemoveAll(this);
			Panel->OnRemoveSnapshot.RemoveAll(this);
			Panel->OnReplyStarted.RemoveAll(this);
			Panel->OnNoteDrawToggled.RemoveAll(this);
			Panel->OnScopeChanged.RemoveAll(this);
			Panel->OnGroupingChanged.RemoveAll(this);
			Panel->OnPinFocusChanged.RemoveAll(this);
			Panel->OnViewNote.RemoveAll(this);
			Panel->OnNoteOpened.RemoveAll(this);
			Panel->OnNoteClosed.RemoveAll(this);
		}
		Root->OnUIVisibilityChanged.RemoveAll(this);
	}
	// False means the shell is not brought back and the drawing mode is not switched, since this
	// interface is being let go. Pins are actors in the world and would remain standing if they
	// were not destroyed here.
	LeaveCaptureMode(false);
	StopNoteDrawing(false);
	for (AActor* Pin : Pins)
	{
		if (IsValid(Pin) && !Pin->IsActorBeingDestroyed())
		{
			Pin->Destroy();
		}
	}
	Pins.Empty();
}

// ---- notes and drafts ----------------------------------------------------------------------------

UVornicNote* UVornicSceneUINotesController::FindNote(const FString& Key) const
{
	if (const TWeakObjectPtr<UVornicNote>* Found = NotesByKey.Find(Key.ToLower()))
	{
		return Found->Get();
	}
	return nullptr;
}

FVornicFeedbackCard UVornicSceneUINotesController::CardOf(const UVornicNote* Note) const
{
	AVornicViewerGameState* State = GetGameState();
	if (State && State->FeedbackCards)
	{
		return State->FeedbackCards->Find(Note->CardName);
	}
	// With no card list to ask, the result carries just a name, so title and prompt stay at their
	// defaults and BuildRow falls back to the name.
	FVornicFeedbackCard Card;
	Card.Name = Note->CardName.IsEmpty() ? UVornicFeedbackCards::GeneralNotesName() : Note->CardName;
	return Card;
}

// Ties the note to a card. A built-in card is stored as an empty name, and bTriggered is set only
// for an authored card that was asked for by name. Without a card list the note stays as it was.
void UVornicSceneUINotesController::AimAtCard(UVornicNote* Note, const FString& CardName) const
{
	AVornicViewerGameState* State = GetGameState();
	if (!State || !State->FeedbackCards)
	{
		return;
	}
	const FVornicFeedbackCard Card = State->FeedbackCards->Find(CardName);
	Note->CardName = Card.bBuiltin ? FString() : Card.Name;
	Note->CardCid = Card.Cid;
	Note->bTriggered = !Card.bBuiltin && !CardName.IsEmpty();
}

// Makes a note in the scene data, aims it at a card, gives it a title and records where the user
// stands. Returns null without scene data. The caller has to run RefreshNotes before opening it by
// key.
UVornicNote* UVornicSceneUINotesController::NewDraft(const FString& CardName)
{
	UVornicData* Data = Owner ? GetSimData() : nullptr;
	if (!Data)
	{
		return nullptr;
	}
	// Owned by the scene data, like the scene's other notes, so it goes with the scene: the collector
	// frees only what is marked or whose outer dies, and a note in the transient package would stay.
	UVornicNote* Note = NewObject<UVornicNote>(Data);
	Data->AddNote(Note);
	// The id must be set before the count below, which passes over notes that have none.
	Note->Id = VornicSceneUINotesController::NewNoteId();
	Note->bDraft = true;
	Note->Stamp = Now();
	AimAtCard(Note, CardName);
	// Triggered notes are labelled with their card's title, so only free notes get a numbered one.
	// The number is how many free notes were counted, so three of them give Note 3. It is a
	// caption, and the id alone identifies the note.
	if (!Note->bTriggered)
	{
		int32 Count = 0;
		for (const UVornicNote* Each : Data->GetAllNotes())
		{
			Count += IsValid(Each) && !Each->Id.IsEmpty() && !Each->bTriggered ? 1 : 0;
		}
		Note->NameText = FText::FromString(FString::Printf(TEXT("%s %d"), *VornicNewPortalLoc(TEXT("Note"), TEXT("Note")), Count));
	}
	AVornicHUD* Hud = Owner->Hud.Get();
	APlayerController* Player = Hud ? Hud->GetOwningPlayerController() : nullptr;
	APawn* Pawn = Player ? Player->GetPawn() : nullptr;
	if (IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(Pawn))
	{
		Character->GetView(Note->ViewLocation, Note->ViewRotation);
		// Marks the stored position as usable: GetPinnedNotes and TravelToNote look at this flag,
		// not at the coordinates.
		Note->bHasView = true;
		if (AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(Pawn); VR && VR->GetRootComponent())
		{
			// In VR the view's height is replaced by a fixed one over the character's root: a root
			// at Z 20 gives 200. The other two coordinates stay as the view gave them.
			Note->ViewLocation.Z = VR->GetRootComponent()->GetComponentLocation().Z + 180.0;
		}
		else if (Cast<AVornicTouchCharacter>(Pawn))
		{
			Note->ViewLocation.Z += 18.0;
		}
	}
	return Note;
}

void UVornicSceneUINotesController::HandleCreateNote()
{
	if (UVornicNote* Note = NewDraft(FString()))
	{
		// Refreshing first puts the draft into the key map, so that handlers called for the opened
		// key can find it.
		RefreshNotes();
		if (UVornicSceneUINotesPanel* Panel = GetPanel())
		{
			Panel->OpenCompose(Note->Key());
		}
	}
}

// Replies go one level deep: a reply cannot be answered. The reply is recorded in two places, in
// the parent's list for display and in ReplyNotes, which tells ApplyReplies that it was written
// here and must not be replaced by a pool row. It is not added to the scene data, so the parent
// leads to it.
UVornicNote* UVornicSceneUINotesController::NewReplyDraft(UVornicNote* Parent)
{
	if (!IsValid(Parent) || Parent->Id.IsEmpty() || Parent->IsReply())
	{
		return nullptr;
	}
	UVornicNote* Reply = NewObject<UVornicNote>(this);
	Reply->Id = VornicSceneUINotesController::NewNoteId();
	Reply->ParentId = Parent->Id;
	Reply->bDraft = true;
	Reply->Stamp = Now();
	Reply->CardName = Parent->CardName;
	Reply->CardCid = Parent->CardCid;
	Reply->ViewRotation = Parent->ViewRotation;
	Reply->ViewLocation = Parent->ViewLocation;
	Reply->AuthorName = VornicNewPortalLoc(TEXT("You"), TEXT("You"));
	Reply->AuthorGuid = MyGuid();
	Parent->Replies.Add(Reply);
	ReplyNotes.Add(Reply);
	return Reply;
}

void UVornicSceneUINotesController::HandleReplyStarted(const FString& Key)
{
	UVornicNote* Note = FindNote(Key);
	UVornicSceneUINotesPanel* Panel = GetPanel();
	if (!Note || !Panel)
	{
		return;
	}
	if (UVornicNote* Reply = NewReplyDraft(Note))
	{
		RefreshNotes();
		Panel->OpenCompose(Reply->Key());
	}
}

// Searches the scene's notes, then the user's earlier ones, then other people's, and returns the
// first whose id equals the reply's ParentId. Null if the note is no reply or its parent is in
// none of the lists.
UVornicNote* UVornicSceneUINotesController::FindParentOf(const UVornicNote* Note) const
{
	if (!IsValid(Note) || !Note->IsReply())
	{
		return nullptr;
	}
	TArray<UVornicNote*> Candidates;
	if (UVornicData* Data = GetSimData())
	{
		Candidates = Data->GetAllNotes();
	}
	Candidates.Append(EarlierNotes);
	Candidates.Append(PoolNotes);
	for (UVornicNote* Each : Candidates)
	{
		if (IsValid(Each) && VornicSceneUINotesController::SameText(Each->Id, Note->ParentId))
		{
			return Each;
		}
	}
	return nullptr;
}

void UVornicSceneUINotesController::HandleRemoveSnapshot(const FString& Key, int32 Index)
{
	UVornicNote* Note = FindNote(Key);
	if (!Note || Note->bOthers || Index < 0 || Index >= Note->Snapshots.Num())
	{
		return;
	}
	// The reference list may be shorter than the photo list. Bringing it to the same length first
	// makes the index valid in both, and an added empty reference means the photo was never
	// uploaded.
	Note->SnapshotRefs.SetNum(Note->Snapshots.Num());
	const FString Ref = Note->SnapshotRefs[Index];
	UTexture2D* Removed = Note->Snapshots[Index];
	Note->Snapshots.RemoveAt(Index);
	Note->SnapshotRefs.RemoveAt(Index);
	// A removed photo is no longer the note's picture.
	if (Removed && Note->CaptureTexture == Removed)
	{
		Note->CaptureTexture = nullptr;
	}
	// The stored file is not deleted now, because the dashboard's copy of the note still refers to
	// it. It waits in RemovedRefs until a save succeeds.
	if (!Ref.IsEmpty())
	{
		Note->RemovedRefs.Add(Ref);
	}
	if (Note->SyncState == EVornicNoteReport::Sent)
	{
		Note->SyncState = EVornicNoteReport::Local;
		Note->SyncError = VornicNewPortalLoc(TEXT("NotePhotoRemoved"), TEXT("A photo was removed. Save again to update the dashboard."));
	}
	RefreshNotes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel())
	{
		Panel->OpenCompose(Key);
	}
}

void UVornicSceneUINotesController::HandleNoteTitle(const FString& Key, const FString& Text)
{
	UVornicNote* Note = FindNote(Key);
	if (Note && !Note->bOthers)
	{
		Note->NameText = FText::FromString(Text);
		// A text edit of a sent note makes it Local again: the dashboard no longer holds it as shown.
		if (Note->SyncState == EVornicNoteReport::Sent)
		{
			Note->SyncState = EVornicNoteReport::Local;
		}
	}
}

// Other people's notes are left unchanged. Only Sent falls back to Local; a failed note keeps its
// Failed state and the reason shown with it.
void UVornicSceneUINotesController::HandleNoteDescription(const FString& Key, const FString& Text)
{
	UVornicNote* Note = FindNote(Key);
	if (Note && !Note->bOthers)
	{
		Note->Text = FText::FromString(Text);
		if (Note->SyncState == EVornicNoteReport::Sent)
		{
			Note->SyncState = EVornicNoteReport::Local;
		}
	}
}

void UVornicSceneUINotesController::HandleNoteDevice(const FString& /*Key*/, const FString& DeviceName)
{
	// One input device serves the whole controller, so choosing it in one note changes it for the
	// rest as well.
	Device = DeviceName;
}

void UVornicSceneUINotesController::HandleScopeChanged(EVornicSceneUINoteScope InScope)
{
	Scope = InScope;
	if (Scope == EVornicSceneUINoteScope::Everyone)
	{
		// The pool is read asynchronously. The refresh below shows what is already known, and the
		// answer triggers another.
		FetchPool();
	}
	RefreshNotes();
}

void UVornicSceneUINotesController::HandleGroupingChanged(EVornicSceneUINoteGrouping /*Grouping*/)
{
	RefreshNotes();
}

// Remembers the open note, ends a drawing that belongs to a different one and requests media that
// have not arrived. An unknown key leaves the note null, which LoadMedia accepts.
void UVornicSceneUINotesController::HandleNoteOpened(const FString& Key)
{
	OpenKey = Key;
	if (!DrawingKey.IsEmpty() && !VornicSceneUINotesController::SameText(DrawingKey, Key))
	{
		StopNoteDrawing(true);
	}
	UVornicNote* Note = FindNote(Key);
	LoadMedia(Note);
	// The open note's strokes are shown in the scene.
	AVornicDrawingActor* Drawing = GetDrawingActor();
	if (Note && Drawing)
	{
		Drawing->ShowNote(Note);
	}
}

void UVornicSceneUINotesController::HandleNoteClosed()
{
	OpenKey.Empty();
	// Stopping shows the drawn note's strokes again, so hiding them has to come second or they
	// would stay in the scene after the note is closed.
	StopNoteDrawing(true);
	HideNoteStrokes();
}

void UVornicSceneUINotesController::HideNoteStrokes()
{
	if (AVornicDrawingActor* Drawing = GetDrawingActor())
	{
		Drawing->Hide();
	}
}

// Drawing hides the shell outside VR. When the shell comes back while a note is still being drawn
// on, this returns the user to that note.
void UVornicSceneUINotesController::HandleShellVisibilityChanged(bool bVisible)
{
	UVornicSceneUIRootBase* Root = GetRoot();
	UVornicSceneUINotesPanel* Panel = GetPanel();
	if (!bVisible || DrawingKey.IsEmpty() || !Root || !Panel)
	{
		return;
	}
	// A copy, so that the key handed to the panel does not depend on DrawingKey staying unchanged
	// during the calls in between.
	const FString Key = DrawingKey;
	Root->ShowPanel(EVornicSceneUITool::Notes, true);
	RefreshNotes();
	Panel->OpenCompose(Key);
}

// Opens a note for the given card, provided the scene has a dashboard project and collects notes.
// An open draft of the user's own is aimed at the card instead of starting a second one; otherwise
// a new draft is made.
void UVornicSceneUINotesController::ShowCard(const FString& CardName)
{
	UVornicSceneUIRootBase* Root = GetRoot();
	UVornicSceneUINotesPanel* Panel = GetPanel();
	UVornicData* Data = GetSimData();
	if (!Root || !Panel || !Data || Data->GetDashboardProjectGuid().IsEmpty() || !Data->GetDashboardCollectNotes())
	{
		return;
	}
	UVornicNote* Note = FindNote(Panel->OpenNoteId);
	if (Note && Note->bDraft && !Note->bOthers)
	{
		AimAtCard(Note, CardName);
	}
	else if (!(Note = NewDraft(CardName)))
	{
		return;
	}
	RefreshNotes();
	// During a capture the shell is hidden on purpose, so it is not forced back while the overlay
	// is up.
	if (!CaptureOverlay)
	{
		Root->SetUIVisible(true, true);
	}
	Root->ShowPanel(EVornicSceneUITool::Notes, true);
	Panel->OpenCompose(Note->Key());
}

// Called when the notes tool closes. Capture ends without bringing the shell back, and the strokes
// are hidden after the drawing has stopped, since stopping would show them again.
void UVornicSceneUINotesController::NotifyNotesClosed()
{
	LeaveCaptureMode(false);
	StopNoteDrawing(true);
	HideNoteStrokes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel())
	{
		Panel->OpenCompose(FString());
	}
}

namespace VornicSceneUINotesCapture
{
	bool LiveActor(const AActor* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}

	// Ease in and out with exponent 2.
	double Ease(double A)
	{
		// Maps 0 to 1 onto itself with a slow start and end: 0.25 gives 0.125, 0.5 gives 0.5 and
		// 0.75 gives 0.875. Both halves meet at 0.5, so the motion does not jump.
		return A < 0.5 ? 2.0 * A * A : 1.0 - (2.0 - 2.0 * A) * (2.0 - 2.0 * A) / 2.0;
	}
}

// ---- photos and capture mode ---------------------------------------------------------------------

void UVornicSceneUINotesController::HandleTakeSnapshot(const FString& Key)
{
	const UVornicNote* Note = FindNote(Key);
	if (Note && !Note->bOthers)
	{
		EnterCaptureMode(Key);
	}
}

// Puts the character into capture mode for one note, hides the shell and shows the overlay.
// CaptureKey marks capture as running, so a second request is ignored until LeaveCaptureMode has
// cleared it.
void UVornicSceneUINotesController::EnterCaptureMode(const FString& Key)
{
	UVornicNote* Note = FindNote(Key);
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	if (!Note || !Character || !CaptureKey.IsEmpty())
	{
		return;
	}
	CaptureKey = Key;
	// The old mode and the shell's visibility must be read before the lines below change them,
	// because LeaveCaptureMode restores from these two fields.
	ModeBeforeCapture = int32(Character->GetInteractionModeType());
	UVornicSceneUIRootBase* Root = GetRoot();
	bShellWasVisible = Root ? Root->IsUIVisible() : true;
	Character->SetInteractionMode(EInteractionMode::Capture);
	if (UVornicCaptureMode* Mode = Cast<UVornicCaptureMode>(Character->GetInteractionMode()))
	{
		CaptureModeObject = Mode;
		CaptureShotHandle = Mode->OnCaptureInteraction.AddUObject(this, &UVornicSceneUINotesController::HandleCaptureShot);
	}
	Owner->HideShell();
	UWorld* World = GetWorldSafe();
	APlayerController* First = VornicLocalPlayer::GetController(World);
	CaptureOverlay = First ? CreateWidget<UVornicSceneUICaptureOverlay>(First, UVornicSceneUICaptureOverlay::StaticClass()) : nullptr;
	// Without an overlay the mode still runs and a shot is still taken; only the frame and hint
	// are absent.
	if (!CaptureOverlay)
	{
		return;
	}
	// Stays empty for a free note, which makes SetSubject collapse the line.
	FString Subject;
	AVornicViewerGameState* State = GetGameState();
	if (State && Note->bTriggered && State->FeedbackCards)
	{
		const FVornicFeedbackCard Card = State->FeedbackCards->Find(Note->CardName);
		Subject = Card.Title.IsEmpty() ? Card.Name : Card.Title;
	}
	CaptureOverlay->SetSubject(Subject);
	CaptureOverlay->AddToViewport(100);
}

// Renders the scene from where the character looks now, not from the view stored in the note. Null
// if any of the links is missing.
UTexture2D* UVornicSceneUINotesController::CaptureScene(const UVornicNote* Note) const
{
	AVornicViewerGameState* State = Owner ? GetGameState() : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	if (!Note || !Scenes || !Character)
	{
		return nullptr;
	}
	FVector Location;
	FRotator Rotation;
	Character->GetView(Location, Rotation);
	// The note's photo: it goes with the note.
	return Scenes->CaptureSceneToTexture2D(FTransform(Rotation, Location, FVector::OneVector), FIntRect(0, 0, PhotoWidth, PhotoHeight), 90.f,
		const_cast<UVornicNote*>(Note));
}

// Answers the shot event: checks that note and mode still hold, stores the photo, then leaves
// capture mode and reopens the note.
void UVornicSceneUINotesController::HandleCaptureShot()
{
	if (CaptureKey.IsEmpty())
	{
		return;
	}
	// A copy, because LeaveCaptureMode empties CaptureKey before the note is reopened with it.
	const FString Key = CaptureKey;
	UVornicNote* Note = FindNote(Key);
	if (!Note)
	{
		LeaveCaptureMode(false);
		return;
	}
	// A shot while the character is no longer taking photos ends capture mode without one.
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	if (!Character || Character->GetInteractionModeType() != EInteractionMode::Capture)
	{
		LeaveCaptureMode(true);
		return;
	}
	FVornicShutterSound::Play(GetWorldSafe());
	if (CaptureOverlay)
	{
		CaptureOverlay->RemoveFromParent();
		CaptureOverlay = nullptr;
	}
	// With the slots full no picture is made, but the shot still ends capture mode and returns to
	// the note.
	if (Note->Snapshots.Num() < MaxSlots)
	{
		if (UTexture2D* Photo = CaptureScene(Note))
		{
			// References are brought level with the photos before both grow by one. The empty
			// reference tells GatherNote to send this photo's bytes.
			Note->SnapshotRefs.SetNum(Note->Snapshots.Num());
			Note->Snapshots.Add(Photo);
			Note->SnapshotRefs.Add(FString());
			if (!Note->CaptureTexture)
			{
				Note->CaptureTexture = Photo;
			}
			if (Note->SyncState == EVornicNoteReport::Sent)
			{
				Note->SyncState = EVornicNoteReport::Local;
				Note->SyncError = VornicNewPortalLoc(TEXT("NotePhotoAdded"), TEXT("A photo was added. Save again to update the dashboard."));
			}
		}
	}
	LeaveCaptureMode(true);
	RefreshNotes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel())
	{
		Panel->OpenCompose(Key);
	}
}

// Ends capture and does nothing if none is running. The flag decides only about the shell; the
// subscription, the overlay and the character's mode are dealt with either way.
void UVornicSceneUINotesController::LeaveCaptureMode(bool bRestoreShell)
{
	if (CaptureKey.IsEmpty())
	{
		return;
	}
	// Cleared first, so that a call arriving here again from the mode or shell changes below
	// returns at once.
	CaptureKey.Empty();
	if (CaptureOverlay)
	{
		CaptureOverlay->RemoveFromParent();
		CaptureOverlay = nullptr;
	}
	if (UVornicCaptureMode* Mode = CaptureModeObject.Get(); Mode && CaptureShotHandle.IsValid())
	{
		Mode->OnCaptureInteraction.Remove(CaptureShotHandle);
	}
	CaptureShotHandle.Reset();
	CaptureModeObject.Reset();
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	// The mode is put back only if the character is still capturing. A mode chosen in the meantime
	// is left alone.
	if (Character && Character->GetInteractionModeType() == EInteractionMode::Capture)
	{
		Character->SetInteractionMode(EInteractionMode(ModeBeforeCapture));
	}
	UVornicSceneUIRootBase* Root = GetRoot();
	// A shell that was hidden before the capture began stays hidden.
	if (bRestoreShell && bShellWasVisible && Root)
	{
		Root->SetUIVisible(true, true);
		Root->ShowPanel(EVornicSceneUITool::Notes, true);
	}
}

// ---- pins, travel and drawing ----------------------------------------------------------------------

void UVornicSceneUINotesController::GetPinnedNotes(TArray<UVornicNote*>& Out) const
{
	Out.Reset();
	if (const UVornicData* Data = Owner ? GetSimData() : nullptr)
	{
		for (UVornicNote* Note : Data->GetAllNotes())
		{
			if (IsValid(Note) && !Note->Id.IsEmpty() && !Note->bDraft && Note->bHasView)
			{
				Out.Add(Note);
			}
		}
	}
	if (Scope == EVornicSceneUINoteScope::Everyone)
	{
		for (UVornicNote* Note : PoolNotes)
		{
			if (IsValid(Note) && Note->bHasView && (PinFocus.IsEmpty() || Note->AuthorName.Equals(PinFocus, ESearchCase::IgnoreCase)))
			{
				Out.Add(Note);
			}
		}
	}
}

// Gives each name a tone in order of first appearance, ignoring case: the first gets index 0, the
// next 1. Entries are never removed here, so a name keeps its tone when the notes are refreshed.
FLinearColor UVornicSceneUINotesController::ToneFor(const FString& Name)
{
	const FString Key = Name.ToLower();
	const int32* Known = PinTones.Find(Key);
	const int32 Index = Known ? *Known : PinTones.Add(Key, PinTones.Num());
	return AVornicNotePin::ToneAt(Index);
}

// Reuses the pin actors instead of making new ones at each refresh. With 5 pins and 3 notes two
// are destroyed; with 3 pins and 5 notes two are spawned. Then pin i is moved to note i, so a pin
// is not bound to one note for good.
void UVornicSceneUINotesController::RefreshPins()
{
	UWorld* World = Owner ? GetWorldSafe() : nullptr;
	if (!World)
	{
		return;
	}
	TArray<UVornicNote*> Pinned;
	GetPinnedNotes(Pinned);
	while (Pins.Num() > Pinned.Num())
	{
		AActor* Last = Pins.Pop();
		if (VornicSceneUINotesCapture::LiveActor(Last))
		{
			Last->Destroy();
		}
	}
	while (Pins.Num() < Pinned.Num())
	{
		AVornicNotePin* Pin = World->SpawnActor<AVornicNotePin>();
		if (!Pin)
		{
			// A failed spawn has to leave the loop, since the count would not grow and it would
			// never end. The minimum below then covers the shortage.
			break;
		}
		Pins.Add(Pin);
	}
	const int32 Count = FMath::Min(Pins.Num(), Pinned.Num());
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const UVornicNote* Note = Pinned[Index];
		const FString Name = Note->bOthers ? Note->AuthorName : VornicNewPortalLoc(TEXT("You"), TEXT("You"));
		if (AVornicNotePin* Pin = Cast<AVornicNotePin>(Pins[Index]); VornicSceneUINotesCapture::LiveActor(Pin))
		{
			Pin->Place(Note->ViewLocation, ToneFor(Name));
		}
	}
}

void UVornicSceneUINotesController::HandlePinFocusChanged(const FString& Name)
{
	PinFocus = Name;
	RefreshNotes();
}

void UVornicSceneUINotesController::HandleViewNote(const FString& Key)
{
	TravelToNote(FindNote(Key));
}

// Takes the user to the place a note was written from. In VR the screen fades out and the user is
// moved in one step; otherwise the pawn glides there on a timer. Both end in FinishTravel, which
// reads the target from the fields because timers pass no arguments.
void UVornicSceneUINotesController::TravelToNote(UVornicNote* Note)
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	if (!Player || !Note)
	{
		return;
	}
	if (!Note->bHasView)
	{
		// A note without a view only turns the user towards it.
		FRotator Rotation = Player->GetControlRotation();
		Rotation.Yaw = Note->ViewRotation.Yaw;
		Player->SetControlRotation(Rotation);
		return;
	}
	TravelTarget = Note->ViewLocation;
	TravelRotation = Note->ViewRotation;
	UWorld* World = GetWorldSafe();
	if (!World)
	{
		FinishTravel();
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	if (Owner->IsVRShell())
	{
		if (Player->PlayerCameraManager)
		{
			// The last argument holds the black screen once the fade is done, so the jump is not
			// seen. FinishTravel fades it back in after the same 0.18 seconds have passed on the
			// timer.
			Player->PlayerCameraManager->StartCameraFade(0.f, 1.f, 0.18f, FLinearColor::Black, false, true);
		}
		Timers.SetTimer(TravelTimer, FTimerDelegate::CreateUObject(this, &UVornicSceneUINotesController::FinishTravel), 0.18f, false);
		return;
	}
	APawn* Pawn = Player->GetPawn();
	if (!Pawn)
	{
		FinishTravel();
		return;
	}
	TravelStart = Pawn->GetRootComponent() ? Pawn->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
	TravelAlpha = 0.f;
	// The timer handle is shared by both ways of travelling, so starting a new trip replaces a
	// running one.
	Timers.SetTimer(TravelTimer, FTimerDelegate::CreateUObject(this, &UVornicSceneUINotesController::TickTravel), TravelTick, true);
}

void UVornicSceneUINotesController::TickTravel()
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	APawn* Pawn = Player ? Player->GetPawn() : nullptr;
	if (!Pawn)
	{
		FinishTravel();
		return;
	}
	// Capped at 1, where the easing returns exactly 1, so the last step lands on the target
	// without overshooting.
	TravelAlpha = FMath::Min(1.f, TravelAlpha + TravelTick / TravelSeconds);
	const double E = VornicSceneUINotesCapture::Ease(TravelAlpha);
	// The move does not sweep, so walls on the way do not stop the pawn. The rotation is not
	// blended; it is handed over at the end.
	Pawn->SetActorLocation(TravelStart + (TravelTarget - TravelStart) * E, false, nullptr, ETeleportType::None);
	if (TravelAlpha >= 1.f)
	{
		FinishTravel();
	}
}

// Stops the timer and passes the final position and rotation to the server call. It is also the
// exit when the world or pawn is missing, so each link is checked again.
void UVornicSceneUINotesController::FinishTravel()
{
	if (UWorld* World = Owner ? GetWorldSafe() : nullptr)
	{
		World->GetTimerManager().ClearTimer(TravelTimer);
	}
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	if (UVornicGlobalRpcCaller* Rpc = Owner ? Owner->GetRpcCaller() : nullptr; Player && Rpc)
	{
		Rpc->Server_ViewNote(Player, TravelTarget, TravelRotation);
	}
	if (Player && Owner->IsVRShell() && Player->PlayerCameraManager)
	{
		Player->PlayerCameraManager->StartCameraFade(1.f, 0.f, 0.22f, FLinearColor::Black, false, false);
	}
}

// Finds the drawing actor through the character's interaction modes. Null is normal before drawing
// was first used, as the mode may not have its actor yet.
AVornicDrawingActor* UVornicSceneUINotesController::GetDrawingActor() const
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	const AVornicCommonCharacter* Character = Player ? Cast<AVornicCommonCharacter>(Player->GetPawn()) : nullptr;
	const UVornicInteractionHandler* Handler = Character ? Character->InteractionHandler : nullptr;
	if (!Handler)
	{
		return nullptr;
	}
	for (UVornicInteractionMode* Mode : Handler->GetModes())
	{
		if (const UVornicDrawingMode* Drawing = Cast<UVornicDrawingMode>(Mode))
		{
			return Drawing->GetDrawingActor();
		}
	}
	return nullptr;
}

// Starts drawing on a note, or stops if that note is already being drawn on. Only the user's own
// top-level notes can be drawn on.
void UVornicSceneUINotesController::HandleNoteDrawToggled(const FString& Key)
{
	UVornicNote* Note = FindNote(Key);
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	UVornicSceneUIRootBase* Root = GetRoot();
	UVornicSceneUINotesPanel* Panel = GetPanel();
	if (!Note || !Character || !Root || !Panel || Note->bOthers || Note->IsReply())
	{
		return;
	}
	if (!DrawingKey.IsEmpty() && DrawingKey.Equals(Key, ESearchCase::IgnoreCase))
	{
		StopNoteDrawing(true);
		RefreshNotes();
		Panel->OpenCompose(Key);
		return;
	}
	// Read before the mode may be switched just to get the actor; otherwise the way back would
	// already be lost.
	const EInteractionMode Current = Character->GetInteractionModeType();
	AVornicDrawingActor* Drawing = GetDrawingActor();
	if (!Drawing)
	{
		// The drawing mode makes its actor when it is first used.
		Character->SetInteractionMode(EInteractionMode::Drawing);
		Drawing = GetDrawingActor();
		if (!Drawing)
		{
			if (Current != EInteractionMode::Drawing && Character->GetInteractionModeType() == EInteractionMode::Drawing)
			{
				Character->SetInteractionMode(Current);
			}
			return;
		}
	}
	// Ends a drawing on another note without changing the mode, since drawing goes on straight
	// away. It must precede setting DrawingKey, which it empties.
	StopNoteDrawing(false);
	DrawingKey = Key;
	// The change counter at the start. StopNoteDrawing compares it with the counter at the end: 4
	// against 6 means the drawing was altered, 4 against 4 leaves a sent note as sent.
	DrawingChanges = Note->StrokeChanges;
	// Drawing and Capture are not worth returning to, because leaving the drawing would lead back
	// into it or into a photo without a note. Mode 0 is used instead.
	ModeBeforeDrawing = Current == EInteractionMode::Drawing || Current == EInteractionMode::Capture ? 0 : int32(Current);
	Character->SetInteractionMode(EInteractionMode::Drawing);
	Drawing->SetCurrentNote(Note);
	RefreshNotes();
	Panel->OpenCompose(Key);
	if (!Owner->IsVRShell() && Root->IsUIVisible())
	{
		Owner->HideShell();
	}
}

// Ends the drawing without touching the interaction mode and clears the strokes from the scene, in
// that order because stopping shows them.
void UVornicSceneUINotesController::DetachNoteDrawing()
{
	StopNoteDrawing(false);
	HideNoteStrokes();
}

void UVornicSceneUINotesController::StopNoteDrawing(bool bRestoreMode)
{
	if (DrawingKey.IsEmpty())
	{
		return;
	}
	UVornicNote* Note = FindNote(DrawingKey);
	// Emptied before the mode changes, so a nested call finds nothing left to stop.
	DrawingKey.Empty();
	if (Note && Note->StrokeChanges != DrawingChanges)
	{
		// Makes the next save send the strokes again instead of the stored reference.
		Note->bStrokesDirty = true;
		if (Note->SyncState == EVornicNoteReport::Sent)
		{
			Note->SyncState = EVornicNoteReport::Local;
			Note->SyncError = VornicNewPortalLoc(TEXT("NoteDrawingChanged"), TEXT("The drawing changed. Save again to update the dashboard."));
		}
	}
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	// The earlier mode comes back only if the character is still drawing, so a switch made by the
	// user is respected.
	if (bRestoreMode && Character && Character->GetInteractionModeType() == EInteractionMode::Drawing)
	{
		Character->SetInteractionMode(EInteractionMode(ModeBeforeDrawing));
	}
	if (AVornicDrawingActor* Drawing = GetDrawingActor())
	{
		if (Note)
		{
			Drawing->ShowNote(Note);
		}
		else
		{
			Drawing->Hide();
		}
	}
}

// ---- the capture overlay ---------------------------------------------------------------------------

UCanvasPanel* UVornicSceneUICaptureOverlay::NewBracket(bool bLeft, bool bTop)
{
	UCanvasPanel* Bracket = NewWidget<UCanvasPanel>();
	if (!Bracket)
	{
		return nullptr;
	}
	Bracket->SetVisibility(ESlateVisibility::HitTestInvisible);
	const FVector2D Corner(bLeft ? 0.0 : 1.0, bTop ? 0.0 : 1.0);
	for (const FVector2D& Size : {FVector2D(52.0, 3.0), FVector2D(3.0, 52.0)})
	{
		UBorder* Bar = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 1.f, FLinearColor::Transparent, 0.f);
		Bar->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (UCanvasPanelSlot* BarSlot = Bracket->AddChildToCanvas(Bar))
		{
			// The same point serves as anchor and alignment, so the bars grow inwards. For the
			// bottom right it is (1, 1), which puts each bar's own bottom right corner on the
			// panel's.
			BarSlot->SetAnchors(FAnchors(float(Corner.X), float(Corner.Y)));
			BarSlot->SetAlignment(Corner);
			BarSlot->SetPosition(FVector2D::ZeroVector);
			BarSlot->SetSize(Size);
		}
	}
	return Bracket;
}

// Lays out four brackets and a hint card. The widgets here let the mouse through, because the
// click that takes the photo has to reach the scene below.
void UVornicSceneUICaptureOverlay::BuildLayout()
{
	SetVisibility(ESlateVisibility::HitTestInvisible);
	UCanvasPanel* Root = NewWidget<UCanvasPanel>();
	if (!Root)
	{
		return;
	}
	Root->SetVisibility(ESlateVisibility::HitTestInvisible);
	WidgetTree->RootWidget = Root;
	for (const TPair<bool, bool>& Corner : {TPair<bool, bool>(true, true), TPair<bool, bool>(false, true), TPair<bool, bool>(true, false),
			 TPair<bool, bool>(false, false)})
	{
		if (UCanvasPanelSlot* BracketSlot = Root->AddChildToCanvas(NewBracket(Corner.Key, Corner.Value)))
		{
			// Each bracket panel fills the screen less a margin of 56 on every side; its bars then
			// find their own corner inside it.
			BracketSlot->SetAnchors(FAnchors(0.f, 0.f, 1.f, 1.f));
			BracketSlot->SetOffsets(FMargin(56.f));
		}
	}
	UBorder* Card = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface(), 10.f, FVornicNewPortalStyle::AccentA(0.3f), 1.f, FMargin(16.f, 9.f, 16.f, 9.f));
	Card->SetVisibility(ESlateVisibility::HitTestInvisible);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	Column->SetVisibility(ESlateVisibility::HitTestInvisible);
	UTextBlock* Hint = NewText(VornicNewPortalLoc(TEXT("CaptureHint"), TEXT("Click to take the photo")), 14.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
	Hint->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Column, Hint);
	SubjectText = NewText(Subject, 11.f, FVornicNewPortalStyle::Accent(), TEXT("Regular"));
	AddTo(Column, SubjectText);
	Card->SetContent(Column);
	if (UCanvasPanelSlot* CardSlot = Root->AddChildToCanvas(Card))
	{
		CardSlot->SetAnchors(FAnchors(0.5f, 1.f));
		CardSlot->SetAlignment(FVector2D(0.5, 1.0));
		// The card is aligned by its bottom centre, so its lower edge lies 82 above the bottom of
		// the screen however tall it grows.
		CardSlot->SetPosition(FVector2D(0.0, -82.0));
		CardSlot->SetAutoSize(true);
	}
	// The subject may have been set before the text widget existed. Applying it again brings the
	// stored text and its visibility to the new widget.
	SetSubject(Subject);
}

void UVornicSceneUICaptureOverlay::SetSubject(const FString& Text)
{
	Subject = Text;
	if (SubjectText)
	{
		SubjectText->SetText(FText::FromString(Text));
		SubjectText->SetVisibility(Text.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}
// ---- saving and deleting -------------------------------------------------------------------------

namespace VornicSceneUINotesController
{
	// Takes a send's answer into the note: its state, the references that came back (on a failure
	// every old one stays where none came back, so nothing stored is forgotten), the strokes file and,
	// on success, the end of the draft. OutDeletable gets the references the dashboard may delete now
	// that it holds the note as sent; after a failure they wait in RemovedRefs for a good save.
	void ApplySendAnswer(UVornicNote* Note, bool bOk, const FString& Reason, const TArray<FString>& Photos, const TArray<FString>& Voices,
		const FString& StrokesRef, TArray<FString>& OutDeletable)
	{
		Note->SyncState = bOk ? EVornicNoteReport::Sent : EVornicNoteReport::Failed;
		Note->SyncError = Reason;
		// On success the returned list replaces the old one, so it has to be in slot order. On
		// failure only filled entries are taken over: an empty slot and b, answered by a and an
		// empty entry, become a and b. What was uploaded before the failure need not be sent
		// again.
		const auto Merge = [bOk](TArray<FString>& Refs, const TArray<FString>& Back) {
			if (bOk)
			{
				Refs = Back;
				return;
			}
			for (int32 I = 0; I < Back.Num() && I < Refs.Num(); ++I)
			{
				if (!Back[I].IsEmpty())
				{
					Refs[I] = Back[I];
				}
			}
		};
		Merge(Note->SnapshotRefs, Photos);
		Merge(Note->VoiceRefs, Voices);
		if (!StrokesRef.IsEmpty())
		{
			// The old reference is kept aside before it is overwritten, or the replaced file could
			// no longer be named for deletion.
			const FString Old = Note->StrokesRef;
			Note->StrokesRef = StrokesRef;
			Note->bStrokesDirty = false;
			// The earlier drawing goes only once the dashboard holds the note with the new one.
			if (!Old.IsEmpty() && !SameText(Old, StrokesRef))
			{
				(bOk ? OutDeletable : Note->RemovedRefs).Add(Old);
			}
		}
		if (bOk)
		{
			Note->bDraft = false;
			// Nothing drawn is nothing left to send.
			if (Note->Strokes.IsEmpty() && Note->StrokesRef.IsEmpty())
			{
				Note->bStrokesDirty = false;
			}
			for (const FString& Removed : Note->RemovedRefs)
			{
				if (!Removed.IsEmpty())
				{
					OutDeletable.Add(Removed);
				}
			}
			Note->RemovedRefs.Reset();
		}
	}
}


// Checks that the note may be sent, gathers it, marks it Sending and hands it to the session. The
// outcome arrives later in OnNoteSent. A note already being sent is ignored, so a double click
// does not send it twice.
void UVornicSceneUINotesController::HandleSaveNote(const FString& Key)
{
	UVornicNote* Note = FindNote(Key);
	UVornicDashboardSession* Session = GetSession();
	if (!Note || Note->SyncState == EVornicNoteReport::Sending)
	{
		return;
	}
	// Stores the reason in the note and refreshes, so a refusal is shown in the same place as a
	// failed upload.
	const auto Refuse = [this, Note](const TCHAR* TextKey, const TCHAR* English) {
		Note->SyncState = EVornicNoteReport::Failed;
		Note->SyncError = VornicNewPortalLoc(TextKey, English);
		RefreshNotes();
	};
	if (Note->bOthers)
	{
		Refuse(TEXT("NoteNotThisRun"), TEXT("This note was not taken during this run, so it is not yours to send."));
		return;
	}
	if (!Session)
	{
		Refuse(TEXT("NoteNoSession"), TEXT("This scene is not reporting to a dashboard."));
		return;
	}
	FVornicDashboardNote Record;
	if (!GatherNote(Note, Record))
	{
		Refuse(TEXT("NoteNoEid"), TEXT("This note has no row to write, so it cannot be sent."));
		return;
	}
	// The earlier strokes file goes only once the new one is stored (see OnNoteSent), so a failed
	// save still has its drawing on the dashboard. A drawing erased to nothing sends no strokes file,
	// so no new reference would come back to replace the earlier one: it is let go like a removed
	// photo and deleted after the next good save. (Strokes that were only not read yet are not an
	// erased drawing: they leave the drawing unchanged.)
	if (Record.StrokeCount == 0 && Note->bStrokesDirty && !Note->StrokesRef.IsEmpty())
	{
		// Example: a sent note had a drawing and all strokes were erased. The old reference moves
		// to RemovedRefs here, the note is saved without strokes, and the success answer then
		// releases the file for deletion.
		Note->RemovedRefs.Add(Note->StrokesRef);
		Note->StrokesRef.Empty();
	}
	if (VornicSceneUINotesController::SameText(DrawingKey, Key))
	{
		StopNoteDrawing(true);
	}
	Note->SyncState = EVornicNoteReport::Sending;
	Note->SyncError.Empty();
	Note->Stamp = Now();
	RefreshNotes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel())
	{
		Panel->OpenCompose(Key);
	}
	// Only replies carry an EntryId, as GatherNote fills it from ParentId. It is noted now because
	// the answer is handled after the record has gone.
	const bool bReply = !Record.EntryId.IsEmpty();
	// The answer may come after the level or the note is gone, so neither is kept alive by the
	// callback and both are checked when it runs.
	TWeakObjectPtr<UVornicSceneUINotesController> WeakThis(this);
	TWeakObjectPtr<UVornicNote> WeakNote(Note);
	Session->ReportNote(Record, [WeakThis, WeakNote, bReply](bool bOk, const FString& Reason, const TArray<FString>& Photos, const TArray<FString>& Voices,
									const FString& StrokesRef) {
		UVornicNote* Sent = WeakNote.Get();
		if (!Sent)
		{
			return;
		}
		if (UVornicSceneUINotesController* This = WeakThis.Get())
		{
			This->OnNoteSent(Sent, bReply, bOk, Reason, Photos, Voices, StrokesRef);
			return;
		}
		// Without the controller the note still takes the answer; what the dashboard may delete waits
		// for the next good save.
		TArray<FString> Deletable;
		VornicSceneUINotesController::ApplySendAnswer(Sent, bOk, Reason, Photos, Voices, StrokesRef, Deletable);
		Sent->RemovedRefs.Append(Deletable);
	});
}

// Merges the answer, deletes the files that are no longer referred to and redraws the list. The
// outcome of each deletion is ignored. After a reply was sent the editor is closed and the
// parent's thread opened, so the user sees the reply in place.
void UVornicSceneUINotesController::OnNoteSent(UVornicNote* Note, bool bReply, bool bOk, const FString& Reason, const TArray<FString>& Photos,
	const TArray<FString>& Voices, const FString& StrokesRef)
{
	TArray<FString> Deletable;
	VornicSceneUINotesController::ApplySendAnswer(Note, bOk, Reason, Photos, Voices, StrokesRef, Deletable);
	if (UVornicDashboardSession* Session = GetSession())
	{
		for (const FString& Ref : Deletable)
		{
			Session->DeleteFileByRef(Ref, [](bool, const FString&) {});
		}
	}
	RefreshNotes();
	if (bOk && bReply)
	{
		UVornicNote* Parent = FindParentOf(Note);
		if (UVornicSceneUINotesPanel* Panel = GetPanel())
		{
			Panel->OpenCompose(FString());
			if (Parent)
			{
				Panel->ExpandThread(Parent->Key());
			}
		}
	}
}

// Removes a note taken in this run; other people's notes and the user's notes from earlier runs
// are refused. BuildRow works out bCanDelete by the same rules, so the two have to be changed
// together.
void UVornicSceneUINotesController::HandleDeleteNote(const FString& Key)
{
	UVornicData* Data = Owner ? GetSimData() : nullptr;
	UVornicNote* Note = FindNote(Key);
	if (!Data || !Note || Note->bOthers || Note->bEarlier)
	{
		return;
	}
	// The audio and drawing actors are told first, while the note is still in its lists.
	if (AudioActor)
	{
		AudioActor->DeleteNote(Note);
	}
	if (VornicSceneUINotesController::SameText(DrawingKey, Key))
	{
		StopNoteDrawing(true);
	}
	if (!Note->IsReply())
	{
		Data->DeleteNote(Note);
		RefreshNotes();
		return;
	}
	if (Note->SyncState == EVornicNoteReport::Sent)
	{
		return;
	}
	if (UVornicNote* Parent = FindParentOf(Note))
	{
		// A reply stands in two lists and must leave both: the parent's would go on showing it,
		// and ReplyNotes would go on marking it as written here.
		Parent->Replies.Remove(Note);
	}
	ReplyNotes.Remove(Note);
	RefreshNotes();
}

// ---- rows ----------------------------------------------------------------------------------------

void UVornicSceneUINotesController::SplitStamp(const FString& Stamp, FString& OutDate, FString& OutTime)
{
	OutDate.Empty();
	OutTime.Empty();
	int32 Blank = INDEX_NONE;
	if (!Stamp.FindChar(TEXT(' '), Blank))
	{
		OutDate = Stamp;
		return;
	}
	const FString Before = Stamp.Left(Blank);
	OutTime = Stamp.Mid(Blank + 1);
	FDateTime Day;
	// The parser expects a time as well, so midnight is appended just to read the day.
	if (FDateTime::Parse(Before + TEXT(" 00:00:00"), Day))
	{
		OutDate = Day.ToString(TEXT("%b %d"));
	}
	else
	{
		OutDate = Before;
	}
}

// Tells whether notes by other people may be listed. OutReason is written only when the answer is
// false. PoolError comes from the last pool read and is cleared by the next one that succeeds.
bool UVornicSceneUINotesController::AreOthersAllowed(FString& OutReason) const
{
	UVornicData* Data = Owner ? GetSimData() : nullptr;
	if (!Data)
	{
		OutReason = VornicNewPortalLoc(TEXT("NoteNoScene"), TEXT("The scene is not running."));
		return false;
	}
	UVornicDashboardSession* Session = GetSession();
	// Decided by the user's GUID, never by a display name another user could take.
	if (!Data->GetDashboardNotesShared(Session ? Session->UserGuid : FString()))
	{
		OutReason = VornicNewPortalLoc(TEXT("NotesOthersNotPermitted"), TEXT("This scene's author kept notes private to whoever wrote them."));
		return false;
	}
	if (!PoolError.IsEmpty())
	{
		OutReason = PoolError;
		return false;
	}
	return true;
}

// Lists the recordings that are present. Slots whose sound has not been downloaded are null and
// are skipped.
TArray<FVornicSceneUINoteRecording> UVornicSceneUINotesController::RecordingRows(const UVornicNote* Note, const FString& Key) const
{
	TArray<FVornicSceneUINoteRecording> Rows;
	for (const UVoiceRecordings* Recording : Note->VoiceRecordings)
	{
		if (!IsValid(Recording))
		{
			continue;
		}
		const int64 Bytes = Recording->SoundBytes.Num();
		FVornicSceneUINoteRecording& Row = Rows.AddDefaulted_GetRef();
		Row.Id = VornicSceneUINotesController::RecordingIdOf(Recording);
		Row.Name = FString::Printf(TEXT("%s %d"), *VornicNewPortalLoc(TEXT("Recording"), TEXT("Recording")), int32(Recording->Number));
		// One second is 32000 bytes, from 16000 samples of 2 bytes, and one minute is 1920000. For
		// 2400000 bytes that gives 1 minute and 75 seconds modulo 60, shown as 01:15.
		Row.Duration = FString::Printf(TEXT("%02lld:%02lld"), (long long)(Bytes / 1920000), (long long)((Bytes / 32000) % 60));
		Row.bPlaying = VornicSceneUINotesController::SameText(PlayingKey, Key) && VornicSceneUINotesController::SameText(PlayingRecordingId, Row.Id);
	}
	return Rows;
}

// Turns a note into the plain data the panel shows. It also enters the note's replies in
// NotesByKey, so it has to run after RefreshNotes has emptied the map.
FVornicSceneUINote UVornicSceneUINotesController::BuildRow(UVornicNote* Note, bool bOwn)
{
	FVornicSceneUINote Row;
	Row.Id = Note->Key();
	Row.Title = Note->NameText.ToString();
	Row.Description = Note->Text.ToString();
	const FVornicFeedbackCard Card = CardOf(Note);
	Row.CardTitle = Card.Title.IsEmpty() ? Card.Name : Card.Title;
	Row.Prompt = Card.Prompt;
	Row.bMandatory = Note->bTriggered && Card.bMandatory;
	// A triggered note is named after its card, a free one by its title, and a free one without a
	// title by the generic word.
	Row.Label = Note->bTriggered ? Row.CardTitle : (!Row.Title.IsEmpty() ? Row.Title : VornicNewPortalLoc(TEXT("Note"), TEXT("Note")));
	Row.bTriggered = Note->bTriggered;
	Row.bDraft = Note->bDraft;
	Row.bMine = bOwn;
	Row.bReply = Note->IsReply();
	Row.Who = bOwn ? VornicNewPortalLoc(TEXT("You"), TEXT("You")) : Note->AuthorName;
	Row.Stamp = Note->Stamp;
	SplitStamp(Note->Stamp, Row.Date, Row.When);
	Row.Report = Note->SyncState;
	Row.ReportWhy = Note->SyncError;
	Row.Device = Device;
	Row.bRecording = VornicSceneUINotesController::SameText(RecordingKey, Row.Id);
	Row.bDrawing = VornicSceneUINotesController::SameText(DrawingKey, Row.Id);
	Row.Snapshots = Note->Snapshots;
	// The stored capture is only the fallback: the first valid photo in the list replaces it, so
	// removing the first photo moves the preview on to the next.
	Row.Image = Note->CaptureTexture;
	for (UTexture2D* Photo : Note->Snapshots)
	{
		if (IsValid(Photo))
		{
			Row.Image = Photo;
			break;
		}
	}
	Row.StrokeCount = Note->Strokes.Num();
	Row.bMediaPending = Note->PendingMedia > 0;
	// A sent reply cannot be deleted, and neither can a note from an earlier run; HandleDeleteNote
	// refuses the same cases.
	Row.bCanDelete = bOwn && !Note->bEarlier && !(Note->IsReply() && Note->SyncState == EVornicNoteReport::Sent);
	Row.Recordings = RecordingRows(Note, Row.Id);
	for (UVornicNote* Reply : Note->Replies)
	{
		if (!IsValid(Reply))
		{
			continue;
		}
		NotesByKey.Add(Reply->Key().ToLower(), Reply);
		FVornicSceneUINoteReplyRow& Entry = Row.Replies.AddDefaulted_GetRef();
		Entry.Id = Reply->Key();
		Entry.Rid = Reply->Id;
		Entry.bMine = !Reply->bOthers;
		Entry.Who = Entry.bMine ? VornicNewPortalLoc(TEXT("You"), TEXT("You")) : Reply->AuthorName;
		Entry.Text = Reply->Text.ToString();
		Entry.bFromViewer = !Reply->bFromDashboard;
		Entry.bDraft = Reply->bDraft;
		Entry.Report = Reply->SyncState;
		Entry.ReportWhy = Reply->SyncError;
		Entry.Snapshots = Reply->Snapshots;
		Entry.Recordings = RecordingRows(Reply, Entry.Id);
		FString Date;
		FString Time;
		SplitStamp(Reply->Stamp, Date, Time);
		Entry.When = FString::Printf(TEXT("%s %s"), *Date, *Time).TrimStartAndEnd();
	}
	return Row;
}

// Adds a row for the note and one for each reply. The replies are also nested in the note's own
// row, where they form the thread; the separate rows give them a key that can be opened in the
// editor.
void UVornicSceneUINotesController::AddNoteRows(UVornicNote* Note, bool bOwn, TArray<FVornicSceneUINote>& Rows)
{
	NotesByKey.Add(Note->Key().ToLower(), Note);
	const FVornicSceneUINote NoteRow = BuildRow(Note, bOwn);
	Rows.Add(NoteRow);
	for (UVornicNote* Reply : Note->Replies)
	{
		if (!IsValid(Reply))
		{
			continue;
		}
		FVornicSceneUINote ReplyRow = BuildRow(Reply, !Reply->bOthers);
		ReplyRow.bReply = true;
		ReplyRow.ReplyTo = NoteRow.Label;
		// A reply has no caption of its own, so it borrows the parent's: a parent labelled Note 2
		// gives Reply to Note 2.
		ReplyRow.Label = FString::Printf(TEXT("%s %s"), *VornicNewPortalLoc(TEXT("ReplyTo"), TEXT("Reply to")), *NoteRow.Label);
		ReplyRow.CardTitle = NoteRow.CardTitle;
		Rows.Add(MoveTemp(ReplyRow));
	}
}

// The one place that brings the panel, the key map and the pins up to date. Handlers call it after
// changing a note and before opening one by key. Without scene data or panel it leaves the old map
// in place.
void UVornicSceneUINotesController::RefreshNotes()
{
	UVornicData* Data = Owner ? GetSimData() : nullptr;
	UVornicSceneUINotesPanel* Panel = GetPanel();
	if (!Data || !Panel)
	{
		return;
	}
	AVornicViewerGameState* State = GetGameState();
	UVornicDashboardSession* Session = GetSession();
	const FString Reason = Session ? Session->WhyNotOpen() : VornicNewPortalLoc(TEXT("NoteNoSession"), TEXT("This scene is not reporting to a dashboard."));
	Panel->SetSignedIn(Reason.IsEmpty(), Reason);
	FString OthersWhy;
	const bool bOthers = AreOthersAllowed(OthersWhy);
	Panel->SetOthersAllowed(bOthers, OthersWhy);
	TArray<FVornicFeedbackCard> Authored;
	if (State && State->FeedbackCards)
	{
		State->FeedbackCards->GetAuthored(Authored);
	}
	Panel->SetHasCards(Authored.Num() > 0);
	// The panel's own scope wins here, so the rows and the pins further down follow what the user
	// sees selected.
	Scope = Panel->Scope;
	// Emptied just before it is filled again, so keys of notes that have gone no longer resolve.
	NotesByKey.Reset();
	TArray<FVornicSceneUINote> Rows;
	for (UVornicNote* Note : Data->GetAllNotes())
	{
		if (IsValid(Note) && !Note->Id.IsEmpty())
		{
			AddNoteRows(Note, true, Rows);
		}
	}
	for (UVornicNote* Note : EarlierNotes)
	{
		if (IsValid(Note))
		{
			AddNoteRows(Note, true, Rows);
		}
	}
	// Both are needed: the user has to ask for everyone's notes, and the scene has to permit them.
	if (Scope == EVornicSceneUINoteScope::Everyone && bOthers)
	{
		for (UVornicNote* Note : PoolNotes)
		{
			if (IsValid(Note))
			{
				AddNoteRows(Note, false, Rows);
			}
		}
	}
	Panel->SetNotes(Rows);
	Panel->SetDevices(Devices);
	RefreshPins();
}

// ---- dashboard -----------------------------------------------------------------------------------

void UVornicSceneUINotesController::OnDashboardReady()
{
	FetchCards();
	FetchPool();
	RefreshNotes();
}

// Reads the authored cards once. The flag stays set after a success, and a failed read clears it
// so that a later call can try again.
void UVornicSceneUINotesController::FetchCards()
{
	UVornicDashboardSession* Session = Owner ? GetSession() : nullptr;
	if (!Session || Session->SessionId.IsEmpty() || bCardsRequested)
	{
		return;
	}
	bCardsRequested = true;
	TWeakObjectPtr<UVornicSceneUINotesController> WeakThis(this);
	Session->ReadCards([WeakThis](bool bOk, const TArray<FVornicFeedbackCard>& Cards, const FString&) {
		UVornicSceneUINotesController* This = WeakThis.Get();
		if (!This)
		{
			return;
		}
		if (!bOk)
		{
			This->bCardsRequested = false;
			return;
		}
		AVornicViewerGameState* State = This->GetGameState();
		if (State && State->FeedbackCards)
		{
			State->FeedbackCards->SetAuthored(Cards);
		}
		This->RefreshNotes();
	});
}

// Reads the shared notes, with one request in flight at a time. Unlike the cards the flag is
// cleared by every answer, so the pool can be read again whenever it is needed.
void UVornicSceneUINotesController::FetchPool()
{
	UVornicDashboardSession* Session = Owner ? GetSession() : nullptr;
	if (!Session || Session->SessionId.IsEmpty() || bPoolPending)
	{
		return;
	}
	bPoolPending = true;
	TWeakObjectPtr<UVornicSceneUINotesController> WeakThis(this);
	Session->ReadPool([WeakThis](bool bOk, const FVornicDashboardPool& Pool, const FString&) {
		UVornicSceneUINotesController* This = WeakThis.Get();
		if (!This)
		{
			return;
		}
		This->bPoolPending = false;
		if (bOk)
		{
			This->PoolError.Empty();
			This->AdoptPool(Pool);
		}
		else
		{
			This->PoolError = VornicNewPortalLoc(TEXT("NotesPoolUnreadable"), TEXT("Other people's notes cannot be read with this package's key."));
		}
		This->RefreshNotes();
	});
}

namespace VornicSceneUINotesController
{
	// Photos and voices of a pool note follow the row's references; a changed list empties the slots.
	void FollowRefs(UVornicNote* Note, const TArray<FString>& Photos, const TArray<FString>& Audios)
	{
		const int32 PhotoCount = FMath::Min(Photos.Num(), UVornicSceneUINotesController::MaxSlots);
		const int32 AudioCount = FMath::Min(Audios.Num(), UVornicSceneUINotesController::MaxSlots);
		const TArray<FString> PhotoRefs(Photos.GetData(), PhotoCount);
		const TArray<FString> AudioRefs(Audios.GetData(), AudioCount);
		// An unchanged list keeps its downloaded media. When it changed, the slots are set to null
		// at the new length, and LoadMedia later fills them by index.
		if (!SameRefs(Note->SnapshotRefs, PhotoRefs))
		{
			Note->SnapshotRefs = PhotoRefs;
			Note->Snapshots.Init(nullptr, PhotoCount);
		}
		if (!SameRefs(Note->VoiceRefs, AudioRefs))
		{
			Note->VoiceRefs = AudioRefs;
			Note->VoiceRecordings.Init(nullptr, AudioCount);
			Note->LastRecordingNumber = 0;
		}
	}

	// Picks the name to show: You for the user's own, then the pool's name for that GUID, then the
	// name in the row, and the bare GUID as a last resort.
	FString AuthorOf(const FVornicDashboardPool& Pool, const FString& UserGuid, const FString& Who, bool bMine)
	{
		if (bMine)
		{
			return VornicNewPortalLoc(TEXT("You"), TEXT("You"));
		}
		for (const TPair<FString, FString>& User : Pool.Users)
		{
			if (SameText(User.Key, UserGuid) && !User.Value.IsEmpty())
			{
				return User.Value;
			}
		}
		return !Who.IsEmpty() ? Who : UserGuid;
	}
}

// Turns the pool's rows into note objects, sorted into the user's earlier notes and other
// people's. Existing objects are reused by id, so their downloaded media survive a new read. Notes
// missing from the new pool drop out of the lists.
void UVornicSceneUINotesController::AdoptPool(const FVornicDashboardPool& Pool)
{
	const FString Mine = MyGuid();
	AVornicViewerGameState* State = GetGameState();
	UVornicFeedbackCards* Cards = State ? State->FeedbackCards : nullptr;
	UVornicData* Data = GetSimData();
	// A note taken in this run also comes back in the pool once it was sent. Its scene copy may
	// hold newer edits, so the pool's row is skipped.
	TSet<FString> LocalIds;
	if (Data)
	{
		for (const UVornicNote* Note : Data->GetAllNotes())
		{
			if (IsValid(Note) && !Note->Id.IsEmpty())
			{
				LocalIds.Add(Note->Id.ToLower());
			}
		}
	}
	TMap<FString, UVornicNote*> Known;
	for (UVornicNote* Note : EarlierNotes)
	{
		if (IsValid(Note))
		{
			Known.Add(Note->Id.ToLower(), Note);
		}
	}
	for (UVornicNote* Note : PoolNotes)
	{
		if (IsValid(Note))
		{
			Known.Add(Note->Id.ToLower(), Note);
		}
	}
	// Emptied only after Known has remembered the objects, which is what makes their reuse
	// possible.
	EarlierNotes.Reset();
	PoolNotes.Reset();
	TArray<FVornicFeedbackCard> Authored;
	if (Cards)
	{
		Cards->GetAuthored(Authored);
	}
	for (const FVornicDashboardEntry& Entry : Pool.Entries)
	{
		if (Entry.Eid.IsEmpty() || LocalIds.Contains(Entry.Eid.ToLower()))
		{
			continue;
		}
		const bool bMine = !Mine.IsEmpty() && VornicSceneUINotesController::SameText(Mine, Entry.UserGuid);
		UVornicNote* Note = Known.FindRef(Entry.Eid.ToLower());
		if (!Note)
		{
			Note = NewObject<UVornicNote>(this);
			Note->Id = Entry.Eid;
			// Remembered at once, so a second row with the same id updates this note instead of
			// making another. AddUnique below keeps it listed once.
			Known.Add(Entry.Eid.ToLower(), Note);
		}
		Note->CardCid = Entry.CardCid;
		Note->bTriggered = Entry.Origin == TEXT("triggered");
		Note->bDraft = false;
		Note->bOthers = !bMine;
		Note->bEarlier = bMine;
		// A pool row brings only a direction and no position. With this flag off, TravelToNote
		// just turns the user to the stored yaw.
		Note->bHasView = false;
		Note->SyncState = EVornicNoteReport::Sent;
		Note->SyncError.Empty();
		Note->NameText = FText::FromString(Entry.Title);
		Note->Text = FText::FromString(Entry.Text);
		Note->Stamp = Entry.When;
		Note->AuthorGuid = Entry.UserGuid;
		Note->ViewRotation = FRotator(0.0, Entry.Yaw, 0.0);
		VornicSceneUINotesController::FollowRefs(Note, Entry.Snapshots, Entry.Audios);
		if (!(Note->StrokesRef.IsEmpty() && Entry.StrokesUrl.IsEmpty()) && !VornicSceneUINotesController::SameText(Note->StrokesRef, Entry.StrokesUrl))
		{
			// A different drawing is stored now, so the old strokes are dropped. LoadMedia fetches
			// a drawing only when the note has none.
			Note->StrokesRef = Entry.StrokesUrl;
			Note->Strokes.Reset();
			Note->bStrokesDirty = false;
		}
		Note->AuthorName = VornicSceneUINotesController::AuthorOf(Pool, Entry.UserGuid, Entry.Who, bMine);
		Note->CardName.Empty();
		if (Cards && !VornicSceneUINotesController::SameText(Entry.CardCid, VornicSceneUINotesController::GeneralCardCid))
		{
			for (const FVornicFeedbackCard& Card : Authored)
			{
				if (VornicSceneUINotesController::SameText(Card.Cid, Entry.CardCid))
				{
					Note->CardName = Card.Name;
					break;
				}
			}
		}
		ApplyReplies(Note, Pool);
		(bMine ? EarlierNotes : PoolNotes).AddUnique(Note);
		LoadMedia(Note);
	}
	if (Data)
	{
		// The scene's own notes were skipped above, but other people's replies to them still have
		// to be taken in.
		for (UVornicNote* Note : Data->GetAllNotes())
		{
			if (IsValid(Note) && !Note->Id.IsEmpty())
			{
				ApplyReplies(Note, Pool);
			}
		}
	}
}

// Merges the pool's replies into one note. Replies written here are kept as they are, even when
// the pool has a row for them; other objects are reused by id, and those no longer in the pool
// fall away. The result is sorted by stamp.
void UVornicSceneUINotesController::ApplyReplies(UVornicNote* Note, const FVornicDashboardPool& Pool)
{
	if (!IsValid(Note))
	{
		return;
	}
	const FString Mine = MyGuid();
	TMap<FString, UVornicNote*> Existing;
	TArray<UVornicNote*> Kept;
	for (UVornicNote* Reply : Note->Replies)
	{
		if (!IsValid(Reply))
		{
			continue;
		}
		Existing.Add(Reply->Id.ToLower(), Reply);
		if (ReplyNotes.Contains(Reply))
		{
			Kept.Add(Reply);
		}
	}
	for (const FVornicDashboardReplyRow& Row : Pool.Replies)
	{
		if (!VornicSceneUINotesController::SameText(Row.Eid, Note->Id) || Row.Rid.IsEmpty())
		{
			continue;
		}
		UVornicNote* Reply = Existing.FindRef(Row.Rid.ToLower());
		// The local object may carry an unsent draft or edits, so the pool's row must not
		// overwrite it.
		if (Reply && ReplyNotes.Contains(Reply))
		{
			continue;
		}
		if (!Reply)
		{
			Reply = NewObject<UVornicNote>(this);
			Reply->Id = Row.Rid;
			Reply->ParentId = Note->Id;
			Existing.Add(Row.Rid.ToLower(), Reply);
		}
		else if (Kept.Contains(Reply))
		{
			continue;
		}
		const bool bMine = !Mine.IsEmpty() && VornicSceneUINotesController::SameText(Mine, Row.UserGuid);
		Reply->CardName = Note->CardName;
		Reply->CardCid = Note->CardCid;
		Reply->bDraft = false;
		Reply->SyncState = EVornicNoteReport::Sent;
		Reply->SyncError.Empty();
		Reply->Text = FText::FromString(Row.Text);
		Reply->Stamp = Row.When;
		Reply->AuthorGuid = Row.UserGuid;
		Reply->bFromDashboard = !Row.bFromViewer;
		Reply->bOthers = !bMine;
		Reply->bEarlier = bMine;
		Reply->bHasView = false;
		Reply->ViewRotation = Note->ViewRotation;
		Reply->ViewLocation = Note->ViewLocation;
		Reply->AuthorName = VornicSceneUINotesController::AuthorOf(Pool, Row.UserGuid, Row.Who, bMine);
		VornicSceneUINotesController::FollowRefs(Reply, Row.Snapshots, Row.Audios);
		Kept.Add(Reply);
		LoadMedia(Reply);
	}
	// Stable, so replies of one stamp keep the pool's order.
	Kept.StableSort([](const UVornicNote& A, const UVornicNote& B) { return A.Stamp.Compare(B.Stamp, ESearchCase::IgnoreCase) < 0; });
	Note->Replies = Kept;
}

// Fills the record to be sent. For each photo, clip and drawing it gives either the content or the
// stored reference, so nothing already uploaded is sent twice. It also brings the note's reference
// lists to the length of their media. False without a valid note and id.
bool UVornicSceneUINotesController::GatherNote(UVornicNote* Note, FVornicDashboardNote& Record)
{
	if (!IsValid(Note) || Note->Id.IsEmpty())
	{
		return false;
	}
	Record.Id = Note->Id;
	AVornicViewerGameState* State = GetGameState();
	// A card that has been published may have got another id since the note was aimed at it, so
	// the id is looked up again just before sending.
	if (State && State->FeedbackCards && !Note->CardName.IsEmpty() && State->FeedbackCards->IsPublished(Note->CardName))
	{
		Note->CardCid = State->FeedbackCards->Find(Note->CardName).Cid;
	}
	Record.CardCid = Note->CardCid.IsEmpty() ? FString(VornicSceneUINotesController::GeneralCardCid) : Note->CardCid;
	Record.bTriggered = Note->bTriggered;
	Record.Title = Note->NameText.ToString();
	Record.Text = Note->Text.ToString();
	Record.Yaw = float(Note->ViewRotation.Yaw);
	Record.EntryId = Note->ParentId;
	Record.StrokeCount = Note->Strokes.Num();
	if (Record.StrokeCount > 0)
	{
		// Strokes are written out when they were never stored or have changed since; otherwise the
		// reference is enough.
		if (Note->StrokesRef.IsEmpty() || Note->bStrokesDirty)
		{
			Record.StrokesJson = StrokesJsonOf(Note);
		}
		else
		{
			Record.StrokesUrl = Note->StrokesRef;
		}
	}
	Note->SnapshotRefs.SetNum(Note->Snapshots.Num());
	for (int32 I = 0; I < Note->Snapshots.Num(); ++I)
	{
		TArray<uint8> Bytes;
		// The two arrays grow together, one entry for each photo. A photo that is stored but not
		// downloaded yet has a reference and no bytes, so it still stays with the note.
		if (Note->SnapshotRefs[I].IsEmpty() && IsValid(Note->Snapshots[I]))
		{
			UVornicData::TextureToBytes(Note->Snapshots[I], Bytes, true);
		}
		Record.PhotoBytes.Add(MoveTemp(Bytes));
		Record.PhotoUrls.Add(Note->SnapshotRefs[I]);
	}
	Note->VoiceRefs.SetNum(Note->VoiceRecordings.Num());
	for (int32 I = 0; I < Note->VoiceRecordings.Num(); ++I)
	{
		const UVoiceRecordings* Recording = Note->VoiceRecordings[I];
		const bool bThere = IsValid(Recording);
		Record.ClipBytes.Add(Note->VoiceRefs[I].IsEmpty() && bThere ? WavFromPcm(Recording->SoundBytes) : TArray<uint8>());
		// Bytes divided by 32000 give seconds: 80000 bytes are 2.5 seconds.
		Record.ClipDurations.Add(bThere ? float(double(Recording->SoundBytes.Num()) / 32000.0) : 0.0f);
		Record.ClipUrls.Add(Note->VoiceRefs[I]);
	}
	return true;
}

// Writes the drawing as compact UTF-8 JSON, with each stroke as a list of [x, y, z] points.
// Strokes of fewer than two points are left out, as there is no line to draw. StrokesFromJson
// reads back the fields strokes and points.
TArray<uint8> UVornicSceneUINotesController::StrokesJsonOf(const UVornicNote* Note)
{
	FString Text;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
	Writer->WriteObjectStart();
	Writer->WriteValue(TEXT("v"), 1);
	Writer->WriteValue(TEXT("eid"), Note ? Note->Id : FString());
	Writer->WriteValue(TEXT("space"), TEXT("world"));
	Writer->WriteValue(TEXT("units"), TEXT("cm"));
	Writer->WriteArrayStart(TEXT("strokes"));
	if (Note)
	{
		for (const UStroke* Stroke : Note->Strokes)
		{
			if (!IsValid(Stroke) || Stroke->Points.Num() < 2)
			{
				continue;
			}
			Writer->WriteObjectStart();
			Writer->WriteArrayStart(TEXT("points"));
			for (const FVector& Point : Stroke->Points)
			{
				Writer->WriteArrayStart();
				Writer->WriteValue(Point.X);
				Writer->WriteValue(Point.Y);
				Writer->WriteValue(Point.Z);
				Writer->WriteArrayEnd();
			}
			Writer->WriteArrayEnd();
			Writer->WriteObjectEnd();
		}
	}
	Writer->WriteArrayEnd();
	Writer->WriteObjectEnd();
	Writer->Close();
	const FTCHARToUTF8 Utf8(*Text);
	return TArray<uint8>(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
}

// Replaces the note's strokes with those in a downloaded file. Strokes without a point list and
// points without three values are skipped, while exceeding a cap discards the drawing.
void UVornicSceneUINotesController::StrokesFromJson(const TArray<uint8>& Bytes, UVornicNote* Note)
{
	if (!Note || Bytes.IsEmpty() || Bytes.Num() > VornicSceneUINotesController::MaxMediaBytesSetting.Get())
	{
		return;
	}
	const FString Text = FString(FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Bytes.GetData()), Bytes.Num()).Get());
	TSharedPtr<FJsonObject> Root;
	const TArray<TSharedPtr<FJsonValue>>* Strokes = nullptr;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root.IsValid() || !Root->TryGetArrayField(TEXT("strokes"), Strokes))
	{
		return;
	}
	// Cleared only after the file has proved readable, so a broken one leaves the present strokes
	// alone.
	Note->Strokes.Reset();
	int32 Total = 0;
	const int32 StrokeLimit = VornicSceneUINotesController::MaxStrokesSetting.Get();
	const int32 StrokePointLimit = VornicSceneUINotesController::MaxPointsPerStrokeSetting.Get();
	const int32 NotePointLimit = VornicSceneUINotesController::MaxPointsPerNoteSetting.Get();
	for (const TSharedPtr<FJsonValue>& Each : *Strokes)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		const TArray<TSharedPtr<FJsonValue>>* Points = nullptr;
		if (!Each.IsValid() || !static_cast<const FJsonValue&>(*Each).TryGetObject(Object) || !Object->IsValid() || !(*Object)->TryGetArrayField(TEXT("points"), Points))
		{
			continue;
		}
		// Checked before the stroke object is made, so an oversized list costs no allocation of
		// points. Total counts the points read so far across the whole note.
		if (Note->Strokes.Num() >= StrokeLimit || Points->Num() > StrokePointLimit || Total + Points->Num() > NotePointLimit)
		{
			// Over a cap: the drawing stays empty rather than partly shown.
			UE_LOG(LogVornicNotes, Warning, TEXT("A strokes file of note %s holds more than a note may draw; its strokes are left out"), *Note->Id);
			Note->Strokes.Reset();
			return;
		}
		UStroke* Stroke = NewObject<UStroke>(Note);
		for (const TSharedPtr<FJsonValue>& Point : *Points)
		{
			const TArray<TSharedPtr<FJsonValue>>* Xyz = nullptr;
			if (Point.IsValid() && static_cast<const FJsonValue&>(*Point).TryGetArray(Xyz) && Xyz->Num() >= 3)
			{
				Stroke->Points.Add(FVector((*Xyz)[0]->AsNumber(), (*Xyz)[1]->AsNumber(), (*Xyz)[2]->AsNumber()));
			}
		}
		Total += Stroke->Points.Num();
		if (Stroke->Points.Num() >= 2)
		{
			Note->Strokes.Add(Stroke);
		}
	}
}

// ---- media ---------------------------------------------------------------------------------------

bool UVornicSceneUINotesController::IsPcm16Wav(const TArray<uint8>& Bytes)
{
	int64 Offset = 0;
	int64 Length = 0;
	return VornicSceneUINotesController::FindPcmData(Bytes, Offset, Length);
}

// Wraps raw 16 kHz mono samples in a WAV header. Data that already is a 16-bit PCM WAV is returned
// as it is, so a downloaded clip does not get a second header. Empty or oversized input gives an
// empty result.
TArray<uint8> UVornicSceneUINotesController::WavFromPcm(const TArray64<uint8>& Data)
{
	TArray<uint8> Out;
	if (Data.IsEmpty() || Data.Num() > VornicSceneUINotesController::MaxMediaBytesSetting.Get())
	{
		return Out;
	}
	const TArray<uint8> Bytes(Data.GetData(), int32(Data.Num()));
	if (IsPcm16Wav(Bytes))
	{
		return Bytes;
	}
	const uint32 N = uint32(Data.Num());
	// Zeroed, so that the two-byte fields below need only their low byte written.
	Out.SetNumZeroed(44);
	uint8* H = Out.GetData();
	std::memcpy(H, "RIFF", 4);
	// The RIFF size leaves out the first 8 bytes of the file: 44 + N - 8 is N + 36. One second of
	// sound, 32000 bytes, gives 32036.
	VornicSceneUINotesController::PutU32(H + 4, N + 36);
	std::memcpy(H + 8, "WAVE", 4);
	std::memcpy(H + 12, "fmt ", 4);
	VornicSceneUINotesController::PutU32(H + 16, 16);
	// Format 1 is integer PCM, followed by one channel. At 16000 samples a second and 2 bytes per
	// sample the byte rate is 32000, the block size 2 and the depth 16 bits.
	H[20] = 1;
	H[22] = 1;
	VornicSceneUINotesController::PutU32(H + 24, 16000);
	VornicSceneUINotesController::PutU32(H + 28, 32000);
	H[32] = 2;
	H[34] = 16;
	std::memcpy(H + 36, "data", 4);
	VornicSceneUINotesController::PutU32(H + 40, N);
	// Appending may move the array's memory, so the header has to be complete by now and H must
	// not be used afterwards.
	Out.Append(Bytes);
	return Out;
}

// Copies out just the samples. The output is emptied first, so after a failure it holds nothing
// from an earlier call.
bool UVornicSceneUINotesController::PcmFromWav(const TArray<uint8>& Wav, TArray64<uint8>& OutData)
{
	OutData.Reset();
	int64 Offset = 0;
	int64 Length = 0;
	if (!VornicSceneUINotesController::FindPcmData(Wav, Offset, Length))
	{
		return false;
	}
	OutData.Append(Wav.GetData() + Offset, Length);
	return true;
}

// Requests the photos, clips and strokes that the note refers to but does not hold. Slots already
// filled and empty references are skipped, so it may be called again when the note is opened.
// Answers go into the slot of their index.
void UVornicSceneUINotesController::LoadMedia(UVornicNote* Note)
{
	UVornicDashboardSession* Session = Owner ? GetSession() : nullptr;
	if (!IsValid(Note) || !Session)
	{
		return;
	}
	TWeakObjectPtr<UVornicSceneUINotesController> WeakThis(this);
	TWeakObjectPtr<UVornicNote> WeakNote(Note);
	const auto Finish = [WeakThis, WeakNote] {
		UVornicNote* Live = WeakNote.Get();
		if (!Live)
		{
			return;
		}
		// Each answer, good or bad, lowers the counter, and the list is refreshed when it reaches
		// 0. With two photos and one drawing outstanding, the third answer does it. A path that
		// did not call Finish would leave the note pending.
		Live->PendingMedia = FMath::Max(Live->PendingMedia - 1, 0);
		if (Live->PendingMedia == 0)
		{
			if (UVornicSceneUINotesController* This = WeakThis.Get())
			{
				This->RefreshNotes();
				// The open note's strokes may just have arrived: shown unless a note is being drawn on.
				AVornicDrawingActor* Drawing = This->DrawingKey.IsEmpty() && This->OpenKey == Live->Key() ? This->GetDrawingActor() : nullptr;
				if (Drawing)
				{
					Drawing->ShowNote(Live);
				}
			}
		}
	};
	if (Note->Snapshots.Num() < Note->SnapshotRefs.Num())
	{
		Note->Snapshots.SetNum(Note->SnapshotRefs.Num());
	}
	for (int32 I = 0; I < Note->SnapshotRefs.Num(); ++I)
	{
		if (Note->Snapshots[I] || Note->SnapshotRefs[I].IsEmpty())
		{
			continue;
		}
		// Counted before the request is made, so that its answer always finds itself included.
		++Note->PendingMedia;
		Session->FetchFileByRef(Note->SnapshotRefs[I], [WeakNote, I, Finish](const TArray<uint8>& Bytes, const FString&) {
			UVornicNote* Live = WeakNote.Get();
			if (Live && !Bytes.IsEmpty() && Bytes.Num() <= VornicSceneUINotesController::MaxMediaBytesSetting.Get())
			{
				// The engine's import refuses pictures whose declared size is not allowed; a note's photo
				// is held to the notes' own side too.
				UTexture2D* Picture = FImageUtils::ImportBufferAsTexture2D(Bytes);
				const int32 MaxSide = VornicSceneUINotesController::MaxImageSideSetting.Get();
				if (Picture && (Picture->GetSizeX() > MaxSide || Picture->GetSizeY() > MaxSide))
				{
					UE_LOG(LogVornicNotes, Warning, TEXT("A note's photo of %d x %d pixels is not shown: its sides are at most %d pixels"),
						Picture->GetSizeX(), Picture->GetSizeY(), MaxSide);
					Picture = nullptr;
				}
				if (Picture)
				{
					// The user may have removed photos while this one was loading, so the slot is
					// checked again.
					if (I < Live->Snapshots.Num())
					{
						Live->Snapshots[I] = Picture;
					}
					if (!Live->CaptureTexture)
					{
						Live->CaptureTexture = Picture;
					}
				}
			}
			Finish();
		});
	}
	if (Note->VoiceRecordings.Num() < Note->VoiceRefs.Num())
	{
		Note->VoiceRecordings.SetNum(Note->VoiceRefs.Num());
	}
	for (int32 I = 0; I < Note->VoiceRefs.Num(); ++I)
	{
		if (Note->VoiceRecordings[I] || Note->VoiceRefs[I].IsEmpty())
		{
			continue;
		}
		++Note->PendingMedia;
		Session->FetchFileByRef(Note->VoiceRefs[I], [WeakNote, I, Finish](const TArray<uint8>& Bytes, const FString&) {
			UVornicNote* Live = WeakNote.Get();
			// A valid 16-bit PCM WAV is kept whole, so it plays as it was recorded.
			if (Live && !Bytes.IsEmpty() && Bytes.Num() <= VornicSceneUINotesController::MaxMediaBytesSetting.Get() && IsPcm16Wav(Bytes))
			{
				UVoiceRecordings* Recording = NewObject<UVoiceRecordings>(Live);
				Recording->SoundBytes.Append(Bytes.GetData(), Bytes.Num());
				// Numbered by slot, starting at 1: slot 0 becomes recording 1. The number is 8
				// bits wide, hence the limit of 255.
				Recording->Number = uint8(FMath::Min(I + 1, 255));
				if (I < Live->VoiceRecordings.Num())
				{
					Live->VoiceRecordings[I] = Recording;
				}
				// Raised to the highest number in use, whatever order the answers come in, so a
				// new recording does not take a number that is already given.
				Live->LastRecordingNumber = FMath::Max<uint8>(Live->LastRecordingNumber, Recording->Number);
			}
			Finish();
		});
	}
	// Strokes already in the note are not replaced, as they may be newer than the stored file.
	if (!Note->StrokesRef.IsEmpty() && Note->Strokes.IsEmpty())
	{
		++Note->PendingMedia;
		Session->FetchFileByRef(Note->StrokesRef, [WeakNote, Finish](const TArray<uint8>& Bytes, const FString&) {
			if (UVornicNote* Live = WeakNote.Get(); Live && !Bytes.IsEmpty())
			{
				StrokesFromJson(Bytes, Live);
			}
			Finish();
		});
	}
}

// ---- recordings ----------------------------------------------------------------------------------

void UVornicSceneUINotesController::RefreshAudioDevices()
{
	Devices.Reset();
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	const FString Active = Voice.GetActiveAudioInputDeviceId();
	for (const FVornicAudioDevice& Each : Voice.GetAudioInputDevices())
	{
		if (Each.Name.IsEmpty() || Each.Id.IsEmpty())
		{
			continue;
		}
		Devices.Add(Each.Name);
		if (VornicSceneUINotesController::SameText(Each.Id, Active))
		{
			Device = Each.Name;
		}
	}
	if (!Devices.IsEmpty() && Device.IsEmpty())
	{
		Device = Devices[0];
	}
}

// Creates the audio actor when it is first needed and again if it was destroyed. Null if there is
// no world or the spawn fails.
AVornicAudioCaprtueActor* UVornicSceneUINotesController::GetAudioActor()
{
	if (!IsValid(AudioActor))
	{
		// A new actor has none of the old one's subscriptions.
		AudioActor = nullptr;
		bRecordingDoneBound = false;
		PlaybackFinishedHandle.Reset();
		if (UWorld* World = GetWorldSafe())
		{
			AudioActor = World->SpawnActor<AVornicAudioCaprtueActor>();
		}
	}
	if (AudioActor && !bRecordingDoneBound)
	{
		// Bound before the first capture, so one the actor ends at its time limit is delivered too.
		bRecordingDoneBound = true;
		TWeakObjectPtr<UVornicSceneUINotesController> WeakThis(this);
		AudioActor->OnRecordingExported.BindLambda([WeakThis](const TArray<uint8>& Bytes, bool bOk, int64 Id) {
			if (UVornicSceneUINotesController* This = WeakThis.Get())
			{
				This->HandleNoteRecordingDone(Bytes, bOk, Id);
			}
		});
	}
	return AudioActor;
}

// Starts recording into a note, or stops if that note is being recorded. Stopping does not clear
// RecordingKey; HandleNoteRecordingDone does, because it needs the key to find the note the sound
// belongs to.
void UVornicSceneUINotesController::HandleNoteRecordToggled(const FString& Key)
{
	UVornicNote* Note = FindNote(Key);
	if (!Note || Note->bOthers)
	{
		return;
	}
	AVornicAudioCaprtueActor* Actor = GetAudioActor();
	if (!Actor)
	{
		return;
	}
	if (VornicSceneUINotesController::SameText(RecordingKey, Key))
	{
		Actor->StopRecording(-1);
		return;
	}
	// A recording running for another note is stopped and delivered to it first.
	if (!RecordingKey.IsEmpty() && Actor->IsRecordingActive())
	{
		Actor->StopRecording(-1);
	}
	// Playback is stopped before the microphone starts, and the actor is given the note before it
	// begins to record.
	Actor->StopPlaying();
	Actor->SetCurrentNote(Note);
	Actor->StartRecording(Device, -1);
	RecordingKey = Key;
	RefreshNotes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel())
	{
		Panel->OpenCompose(Key);
	}
}

// Receives a finished recording and stores it in the note named by RecordingKey. The key is copied
// and cleared first, so the refreshed row no longer shows as recording.
void UVornicSceneUINotesController::HandleNoteRecordingDone(const TArray<uint8>& Bytes, bool bOk, int64 /*Id*/)
{
	const FString Key = RecordingKey;
	UVornicNote* Note = FindNote(Key);
	RecordingKey.Empty();
	if (bOk && Note && !Bytes.IsEmpty())
	{
		// Numbers are never reused within a note, so the 8-bit counter ends the list at 255.
		if (Note->VoiceRecordings.Num() >= MaxSlots || Note->LastRecordingNumber >= 255)
		{
			UE_LOG(LogVornicNotes, Warning, TEXT("Note %s has as many recordings as a note may hold; the new one is not kept"), *Note->Id);
		}
		else
		{
			// Owned by its note, so it goes with the note rather than staying in the transient package.
			UVoiceRecordings* Recording = NewObject<UVoiceRecordings>(Note);
			Recording->SoundBytes.Append(Bytes.GetData(), Bytes.Num());
			++Note->LastRecordingNumber;
			Recording->Number = Note->LastRecordingNumber;
			Note->VoiceRecordings.Add(Recording);
			// Adds an empty reference for the new clip, which makes the next save upload it.
			Note->VoiceRefs.SetNum(Note->VoiceRecordings.Num());
			if (Note->SyncState == EVornicNoteReport::Sent)
			{
				Note->SyncState = EVornicNoteReport::Local;
				Note->SyncError = VornicNewPortalLoc(TEXT("NoteRecordingAdded"), TEXT("A recording was added. Save again to update the dashboard."));
			}
		}
	}
	AVornicHUD* Hud = Owner ? Owner->Hud.Get() : nullptr;
	APlayerController* Player = Hud ? Hud->GetOwningPlayerController() : nullptr;
	if (AVornicCommonCharacter* Character = Player ? Cast<AVornicCommonCharacter>(Player->GetPawn()) : nullptr)
	{
		// Runs whether or not the recording was kept, so a failed one does not leave the
		// character's own capture unstarted.
		Character->StartAudioCapture();
	}
	RefreshNotes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel(); Panel && !Key.IsEmpty())
	{
		Panel->OpenCompose(Key);
	}
}

// Plays a recording, or stops it if it is the one playing. Listening is open to other people's
// notes too, so there is no check of the author here.
void UVornicSceneUINotesController::HandlePlayRecording(const FString& Key, const FString& RecordingId)
{
	UVornicNote* Note = FindNote(Key);
	AVornicAudioCaprtueActor* Actor = Note ? GetAudioActor() : nullptr;
	if (!Actor)
	{
		return;
	}
	// Worked out before the playing state is cleared below, since afterwards both cases would look
	// the same.
	const bool bStop = VornicSceneUINotesController::SameText(PlayingKey, Key) && VornicSceneUINotesController::SameText(PlayingRecordingId, RecordingId);
	Actor->StopPlaying();
	SetPlayingRecording(FString(), FString());
	if (bStop)
	{
		return;
	}
	for (UVoiceRecordings* Recording : Note->VoiceRecordings)
	{
		if (IsValid(Recording) && VornicSceneUINotesController::RecordingIdOf(Recording) == RecordingId)
		{
			// Subscribed once per actor: the handle is reset when GetAudioActor has to make a new
			// one.
			if (!PlaybackFinishedHandle.IsValid())
			{
				PlaybackFinishedHandle = Actor->OnPlaybackFinished.AddUObject(this, &UVornicSceneUINotesController::HandleRecordingPlaybackFinished);
			}
			Actor->PlayRecording(Recording);
			// Has to come before the ticker starts, because the first tick runs at once and would
			// stop the timer if no recording were set.
			SetPlayingRecording(Key, RecordingId);
			StartPlaybackTicker();
			return;
		}
	}
}

// Changes which recording counts as playing; empty strings mean none. Without a change it returns
// early, so a finish reported by both the event and the ticker redraws the panel once.
void UVornicSceneUINotesController::SetPlayingRecording(const FString& Key, const FString& RecordingId)
{
	if (VornicSceneUINotesController::SameText(Key, PlayingKey) && VornicSceneUINotesController::SameText(RecordingId, PlayingRecordingId))
	{
		return;
	}
	UVornicSceneUINotesPanel* Panel = GetPanel();
	// The old recording's timer and progress text are cleared while its key is still known, before
	// the fields are overwritten.
	if (!PlayingRecordingId.IsEmpty())
	{
		if (UWorld* World = GetWorldSafe())
		{
			World->GetTimerManager().ClearTimer(PlaybackTimer);
		}
		if (Panel)
		{
			Panel->SetRecordingProgress(PlayingKey, PlayingRecordingId, FString());
		}
	}
	PlayingKey = Key;
	PlayingRecordingId = RecordingId;
	RefreshNotes();
	if (Panel && !OpenKey.IsEmpty() && !Panel->OpenNoteId.IsEmpty())
	{
		Panel->OpenCompose(OpenKey);
	}
}

void UVornicSceneUINotesController::HandleRecordingPlaybackFinished()
{
	SetPlayingRecording(FString(), FString());
}

void UVornicSceneUINotesController::StartPlaybackTicker()
{
	UWorld* World = GetWorldSafe();
	if (!World)
	{
		return;
	}
	// Playback may need a moment before it reports progress. Until it has done so once, a missing
	// report is not taken for the end.
	bPlaybackSeen = false;
	World->GetTimerManager().SetTimer(PlaybackTimer, this, &UVornicSceneUINotesController::TickPlaybackProgress, 0.25f, true, 0.25f);
	TickPlaybackProgress();
}

// Updates the time shown four times a second and notices when playback has ended without an event.
// It stops its own timer when the panel is gone or nothing is playing.
void UVornicSceneUINotesController::TickPlaybackProgress()
{
	UVornicSceneUINotesPanel* Panel = GetPanel();
	if (!Panel || PlayingRecordingId.IsEmpty())
	{
		if (UWorld* World = GetWorldSafe())
		{
			World->GetTimerManager().ClearTimer(PlaybackTimer);
		}
		return;
	}
	float Time = 0.0f;
	float Duration = 0.0f;
	if (AudioActor && AudioActor->GetPlaybackProgress(Time, Duration))
	{
		bPlaybackSeen = true;
		const auto Clock = [](float Seconds) {
			// Part seconds are cut off and negative times shown as zero: 75.9 seconds become 75
			// and are shown as 01:15.
			const int32 Whole = FMath::Max(FMath::FloorToInt(Seconds), 0);
			return FString::Printf(TEXT("%02d:%02d"), Whole / 60, Whole % 60);
		};
		Panel->SetRecordingProgress(PlayingKey, PlayingRecordingId, FString::Printf(TEXT("%s / %s"), *Clock(Time), *Clock(Duration)));
	}
	else if (bPlaybackSeen)
	{
		SetPlayingRecording(FString(), FString());
	}
}

// Removes a recording from one of the user's own notes. LastRecordingNumber is not lowered, so
// after deleting number 3 the next recording is 4 and an id is not used again in the same note.
void UVornicSceneUINotesController::HandleDeleteRecording(const FString& Key, const FString& RecordingId)
{
	UVornicNote* Note = FindNote(Key);
	if (!Note || Note->bOthers)
	{
		return;
	}
	const int32 Index = Note->VoiceRecordings.IndexOfByPredicate(
		[&RecordingId](const UVoiceRecordings* Recording) { return IsValid(Recording) && VornicSceneUINotesController::RecordingIdOf(Recording) == RecordingId; });
	if (Index != INDEX_NONE)
	{
		// Whatever is playing is stopped, even another recording, before the sound is removed from
		// the note.
		if (AudioActor)
		{
			AudioActor->StopPlaying();
		}
		if (UWorld* World = GetWorldSafe())
		{
			World->GetTimerManager().ClearTimer(PlaybackTimer);
		}
		PlayingKey.Empty();
		PlayingRecordingId.Empty();
		// The references may be fewer than the recordings, so they are brought level first. Then
		// one index is valid in both lists and removing it from each keeps them aligned.
		Note->VoiceRefs.SetNum(Note->VoiceRecordings.Num());
		const FString Ref = Note->VoiceRefs[Index];
		Note->VoiceRecordings.RemoveAt(Index);
		Note->VoiceRefs.RemoveAt(Index);
		// The uploaded clip is deleted after the next successful save.
		if (!Ref.IsEmpty())
		{
			Note->RemovedRefs.Add(Ref);
		}
		if (Note->SyncState == EVornicNoteReport::Sent)
		{
			Note->SyncState = EVornicNoteReport::Local;
			Note->SyncError = VornicNewPortalLoc(TEXT("NoteRecordingRemoved"), TEXT("A recording was removed. Save again to update the dashboard."));
		}
	}
	RefreshNotes();
	if (UVornicSceneUINotesPanel* Panel = GetPanel())
	{
		Panel->OpenCompose(Key);
	}
}
