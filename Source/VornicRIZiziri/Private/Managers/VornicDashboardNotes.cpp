// The dashboard session's notes: a note's new photos, voice clips and drawing go to the project's
// cloud files, then the note is written as an entry or a reply row.
#include "Managers/VornicDashboardNote.h"
#include "Managers/VornicDashboardSession.h"

#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Managers/VornicCloudFiles.h"
#include "Misc/DateTime.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicViewerGameState.h"

#include <cmath>

namespace
{
	// One decimal; what is not a finite number is written as 0.0.
	FString OneDecimal(double Value)
	{
		// The format would print nan or inf as words, which JSON does not accept as numbers. A
		// value of 90.26 is written as 90.3.
		return FString::Printf(TEXT("%.1f"), std::isfinite(Value) ? Value : 0.0);
	}

	// The shared state of one note report: every upload and the report itself hold it.
	struct FPending
	{
		// A copy, because the uploads can outlast the reference given to ReportNote.
		FVornicDashboardNote Note;
		// Slots match Note.PhotoBytes by index, as ClipUrls matches Note.ClipBytes; an empty slot
		// has no stored file.
		TArray<FString> PhotoUrls;
		TArray<FString> ClipUrls;
		FString StrokesUrl;
		// The media kinds that could not be stored, each once, in the order they failed.
		TArray<FString> Failed;
		// Starts at 1 for ReportNote itself, which gives that count back after starting the last
		// upload. Without it, an upload that answers at once could bring the count to zero while
		// others are still to start.
		int32 Pending = 1;
		bool bSent = false;
	};
	using FPendingRef = TSharedRef<FPending, ESPMode::ThreadSafe>;

	void AddFailure(FPending& State, const TCHAR* Label)
	{
		if (!State.Failed.ContainsByPredicate([Label](const FString& Each) { return Each.Equals(Label, ESearchCase::IgnoreCase); }))
		{
			State.Failed.Add(Label);
		}
	}
}

// Builds a fragment in which each part begins with a comma, to be appended to an object that is
// still open and already has a field. A note with no text or media gives an empty string.
FString UVornicDashboardSession::MediaJson(const FVornicDashboardNote& Note, const TArray<FString>& PhotoUrls, const TArray<FString>& ClipUrls, const FString& StrokesUrl)
{
	FString Text;
	if (!Note.Text.IsEmpty())
	{
		Text += FString::Printf(TEXT(", \"text\": \"%s\""), *JsonEscape(Note.Text));
	}
	// One value for the whole note: with any strokes, every photo is marked as annotated.
	const TCHAR* Annotated = Note.StrokeCount > 0 ? TEXT("true") : TEXT("false");
	TArray<FString> Items;
	for (const FString& Url : PhotoUrls)
	{
		if (!Url.IsEmpty())
		{
			const FString Escaped = JsonEscape(Url);
			Items.Add(FString::Printf(TEXT("{\"url\": \"%s\", \"kind\": \"photo\", \"thumb\": \"%s\", \"annotated\": %s}"), *Escaped, *Escaped, Annotated));
		}
	}
	if (!Items.IsEmpty())
	{
		Text += TEXT(", \"snapshots\": [") + FString::Join(Items, TEXT(", ")) + TEXT("]");
	}
	Items.Reset();
	for (int32 Index = 0; Index < ClipUrls.Num(); ++Index)
	{
		if (!ClipUrls[Index].IsEmpty())
		{
			// Empty clips are left out but still use up their index, so durations stay aligned.
			// With clips "", "b" and durations 3, 4.5, "b" is written with 4.5.
			const double Duration = Note.ClipDurations.IsValidIndex(Index) ? double(Note.ClipDurations[Index]) : 0.0;
			Items.Add(FString::Printf(TEXT("{\"url\": \"%s\", \"duration_s\": %s}"), *JsonEscape(ClipUrls[Index]), *OneDecimal(Duration)));
		}
	}
	if (!Items.IsEmpty())
	{
		Text += TEXT(", \"audios\": [") + FString::Join(Items, TEXT(", ")) + TEXT("]");
	}
	if (!StrokesUrl.IsEmpty() && Note.StrokeCount > 0)
	{
		Text += FString::Printf(TEXT(", \"strokes\": [{\"url\": \"%s\", \"count\": %d}]"), *JsonEscape(StrokesUrl), Note.StrokeCount);
	}
	return Text;
}

// An empty EntryId makes a new entry, anything else a reply to that entry. Both branches leave the
// object open for MediaJson, and the last line closes it. User text goes through JsonEscape, since
// the JSON is assembled by hand.
FString UVornicDashboardSession::NoteRowValue(const FVornicDashboardNote& Note, const TArray<FString>& PhotoUrls, const TArray<FString>& ClipUrls,
	const FString& StrokesUrl, const FDateTime& UtcNow) const
{
	// Written in UTC to the minute and marked with "tz"; ReadStampInZone looks for that mark
	// before it converts to local time.
	const FString Stamp = UtcNow.ToString(TEXT("%Y-%m-%d %H:%M"));
	FString Text;
	if (Note.EntryId.IsEmpty())
	{
		Text = FString::Printf(TEXT("{\"v\": 1, \"card_cid\": \"%s\", \"origin\": \"%s\", \"who\": \"%s\", \"user_guid\": \"%s\", \"title\": \"%s\", \"step\": null, ")
								   TEXT("\"stamp\": \"%s\", \"tz\": \"utc\", \"device\": \"%s\", \"mode\": \"%s\", \"location\": {\"vantage\": \"\", \"yaw\": %s}"),
			*JsonEscape(Note.CardCid.IsEmpty() ? FString(TEXT("card:general-notes")) : Note.CardCid), Note.bTriggered ? TEXT("triggered") : TEXT("voluntary"),
			*JsonEscape(UserName), *JsonEscape(UserGuid), *JsonEscape(Note.Title), *Stamp, *JsonEscape(DeviceCategory), *JsonEscape(ActiveMode),
			*OneDecimal(Note.Yaw));
	}
	else
	{
		Text = FString::Printf(TEXT("{\"v\": 1, \"who\": \"%s\", \"user_guid\": \"%s\", \"source\": \"vr\", \"stamp\": \"%s\", \"tz\": \"utc\""), *JsonEscape(UserName),
			*JsonEscape(UserGuid), *Stamp);
	}
	return Text + MediaJson(Note, PhotoUrls, ClipUrls, StrokesUrl) + TEXT("}");
}

// Passes OnDone a reference and an error, where an empty error means success. When something is
// missing it answers before returning, so callers must be ready for an immediate callback.
void UVornicDashboardSession::UploadPart(const TArray<uint8>& Bytes, const FString& FileName, TFunction<void(const FString&, const FString&)> OnDone)
{
	const AVornicViewerGameState* State = GameState.Get();
	const UVornicData* Data = IsValid(State) ? State->GetVornicData() : nullptr;
	if (!IsValid(Data))
	{
		OnDone(FString(), TEXT("the scene is not running"));
		return;
	}
	const FString ProjectGuid = Data->GetDashboardProjectGuid();
	const FString Key = Data->GetDashboardUploadKey();
	const FString Server = FVornicRestAPI::Get().GetHostURL();
	if (ProjectGuid.IsEmpty() || Key.IsEmpty() || Server.IsEmpty())
	{
		OnDone(FString(), FString::Printf(TEXT("this package carries no upload key for the project \"%s\" - export the scene again from Vornic Tessary and let it fetch the project's upload key; the account also needs Cloud Files, where a project keeps its files"),
			*Data->DashboardProjectName));
		return;
	}
	// Captures no session, so the answer still reaches OnDone after the session is gone.
	FVornicCloudFiles::UploadBytes(Server, Key, Bytes, FileName, [ProjectGuid, OnDone = MoveTemp(OnDone)](const FVornicCloudFilesResult& Result) {
		if (Result.bOk)
		{
			OnDone(FString::Printf(TEXT("vornic-project-file:%s/%s"), *ProjectGuid, *Result.FileGuid), FString());
		}
		else
		{
			OnDone(FString(), Result.Error);
		}
	});
}

// Uploads what has no URL yet, then writes the row once every upload has answered. The photo, clip
// and drawing uploads run side by side and may finish in any order.
void UVornicDashboardSession::ReportNote(const FVornicDashboardNote& Note, FOnNoteReported OnDone)
{
	const TArray<FString> None;
	if (Note.Id.IsEmpty())
	{
		OnDone(false, TEXT("this note was not taken during this run"), None, None, FString());
		return;
	}
	const FString Closed = WhyNotOpen();
	if (!Closed.IsEmpty())
	{
		OnDone(false, Closed, None, None, FString());
		return;
	}
	const FPendingRef Shared = MakeShared<FPending, ESPMode::ThreadSafe>();
	Shared->Note = Note;
	Shared->PhotoUrls = Note.PhotoUrls;
	// Gives each photo a slot, so the indexing below is valid. One known URL with three photos
	// becomes three slots, of which the last two are empty and get uploaded.
	Shared->PhotoUrls.SetNum(Note.PhotoBytes.Num());
	Shared->ClipUrls = Note.ClipUrls;
	Shared->ClipUrls.SetNum(Note.ClipBytes.Num());
	Shared->StrokesUrl = Note.StrokesUrl;

	const TWeakObjectPtr<UVornicDashboardSession> Weak(this);
	// Runs after each answer and after the last upload has started; acts once, when none is left.
	const TSharedRef<TFunction<void()>> Finish = MakeShared<TFunction<void()>>([Shared, Weak, OnDone = MoveTemp(OnDone)]() {
		if (Shared->Pending >= 1 || Shared->bSent)
		{
			return;
		}
		Shared->bSent = true;
		UVornicDashboardSession* Self = Weak.Get();
		if (!Self)
		{
			OnDone(false, TEXT("the scene ended before the note was sent"), TArray<FString>(), TArray<FString>(), FString());
			return;
		}
		Self->SendNoteRow(Shared->Note, Shared->PhotoUrls, Shared->ClipUrls, Shared->StrokesUrl, Shared->Failed, OnDone);
	});
	// Takes Shared and Finish by reference because it is used only inside this method; the
	// callback within copies both, as it can run after the method has returned.
	const auto Upload = [this, &Shared, &Finish](const TArray<uint8>& Bytes, const FString& Name, const TCHAR* Label, TFunction<void(FPending&, const FString&)> Store) {
		// Counted before the call, because UploadPart may answer, and count down, before it
		// returns.
		++Shared->Pending;
		UploadPart(Bytes, Name, [Shared, Finish, Label, Store = MoveTemp(Store)](const FString& Reference, const FString& Error) {
			if (Error.IsEmpty())
			{
				Store(*Shared, Reference);
			}
			else
			{
				// A failed upload does not stop the note; SendNoteRow names the missing kind in
				// its message.
				AddFailure(*Shared, Label);
			}
			--Shared->Pending;
			(*Finish)();
		});
	};

	const FString Stem = Note.Id.Left(8);
	for (int32 Index = 0; Index < Note.PhotoBytes.Num(); ++Index)
	{
		// A slot that already has a URL is not uploaded again, so a repeated report sends only
		// what is missing.
		if (Shared->PhotoUrls[Index].IsEmpty() && !Note.PhotoBytes[Index].IsEmpty())
		{
			Upload(Note.PhotoBytes[Index], FString::Printf(TEXT("note-%s-view-%d.png"), *Stem, Index + 1), TEXT("the photos"), [Index](FPending& State, const FString& Reference) {
				if (State.PhotoUrls.IsValidIndex(Index))
				{
					State.PhotoUrls[Index] = Reference;
				}
			});
		}
	}
	for (int32 Index = 0; Index < Note.ClipBytes.Num(); ++Index)
	{
		if (Shared->ClipUrls[Index].IsEmpty() && !Note.ClipBytes[Index].IsEmpty())
		{
			Upload(Note.ClipBytes[Index], FString::Printf(TEXT("note-%s-voice-%d.wav"), *Stem, Index + 1), TEXT("the recordings"), [Index](FPending& State, const FString& Reference) {
				if (State.ClipUrls.IsValidIndex(Index))
				{
					State.ClipUrls[Index] = Reference;
				}
			});
		}
	}
	if (!Note.StrokesJson.IsEmpty() && Note.StrokesUrl.IsEmpty())
	{
		Upload(Note.StrokesJson, FString::Printf(TEXT("note-%s-strokes.json"), *Stem), TEXT("the drawing"),
			[](FPending& State, const FString& Reference) { State.StrokesUrl = Reference; });
	}
	// Gives back the starting count. With no uploads it falls from 1 to 0 and the row goes out
	// now; with two it had reached 3, and the last answer sends the row.
	--Shared->Pending;
	(*Finish)();
}

// The note's own id becomes "eid" for an entry and "rid" for a reply, so sending the same note
// again uses the same key.
void UVornicDashboardSession::SendNoteRow(const FVornicDashboardNote& Note, const TArray<FString>& PhotoUrls, const TArray<FString>& ClipUrls, const FString& StrokesUrl,
	const TArray<FString>& Failed, FOnNoteReported OnDone)
{
	const TSharedRef<FJsonObject> Key = MakeShared<FJsonObject>();
	if (Note.EntryId.IsEmpty())
	{
		Key->SetStringField(TEXT("kind"), TEXT("entry"));
		Key->SetStringField(TEXT("eid"), Note.Id);
	}
	else
	{
		Key->SetStringField(TEXT("kind"), TEXT("reply"));
		Key->SetStringField(TEXT("rid"), Note.Id);
		Key->SetStringField(TEXT("eid"), Note.EntryId);
	}
	const FString Value = NoteRowValue(Note, PhotoUrls, ClipUrls, StrokesUrl, FDateTime::UtcNow());
	const FString Missing = FString::Join(Failed, TEXT(" and "));
	// The URLs are returned on refusal as well, so a caller that stores them in the note can try
	// again without repeating the uploads.
	SendSet(Key, Value, [OnDone = MoveTemp(OnDone), Missing, PhotoUrls, ClipUrls, StrokesUrl](const FString& Code) {
		const FString Why = WhyRefused(Code);
		if (!Why.IsEmpty())
		{
			OnDone(false, Why, PhotoUrls, ClipUrls, StrokesUrl);
			return;
		}
		// A partly stored note still counts as reported; with two kinds missing the message reads
		// "saved, but the photos and the drawing could not be uploaded".
		OnDone(true, Missing.IsEmpty() ? FString() : FString::Printf(TEXT("saved, but %s could not be uploaded"), *Missing), PhotoUrls, ClipUrls, StrokesUrl);
	});
}
