// The training dashboard's run of one scene: opened at scene start, closed at end of play. Scene
// logic reports metric values (and files) of the run through it; every report answers its caller
// once, with a sentence that explains a refusal.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/Object.h"
#include "VornicDashboardSession.generated.h"

class AVornicViewerGameState;
struct FVornicDashboardNote;
struct FVornicDashboardPool;
struct FVornicFeedbackCard;

UCLASS()
class VORNICRIZIZIRI_API UVornicDashboardSession : public UObject
{
	GENERATED_BODY()

public:
	void Initialize(AVornicViewerGameState* InGameState);
	// Opens the run for the signed-in user (a user row, then a session row); waits for a sign-in or
	// for the package's keys when it has to and tries again then. Only where the scene's logic runs.
	void OnSceneStarted();
	// A sign-in after the scene started opens the run.
	void OnLoginChanged(bool bLoggedIn);
	// Writes the session row once the user row is stored.
	void WriteSessionRow();
	// Ends the run with its "Session End" value row (once); a run that never opened writes nothing.
	void Close(bool bQuitting);

	bool IsRunOpen() const { return bRunOpen; }
	AVornicViewerGameState* GetGameState() const;

	// Reports one value of the named metric: (true, "") once stored, else (false, why).
	void ReportValue(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone);
	// Reports a file of the running package's resources as the metric's value.
	void ReportFile(const FString& MetricId, const FString& FileName, TFunction<void(bool, const FString&)> OnDone);
	// (whether the row was stored, a sentence: why not, or which media could not be stored, and the
	// references of the photos, clips and drawing as they now stand).
	using FOnNoteReported = TFunction<void(bool, const FString&, const TArray<FString>&, const TArray<FString>&, const FString&)>;
	// Stores the note's new media in the project's files (all at once) and then writes its entry or
	// reply row; media that could not be stored are left out of the row and named in the sentence.
	void ReportNote(const FVornicDashboardNote& Note, FOnNoteReported OnDone);
	// The optional media members of a note row (with their leading ", "), from the references known.
	static FString MediaJson(const FVornicDashboardNote& Note, const TArray<FString>& PhotoUrls, const TArray<FString>& ClipUrls, const FString& StrokesUrl);
	// The whole value text of the note's entry or reply row, stamped at the given UTC time.
	FString NoteRowValue(const FVornicDashboardNote& Note, const TArray<FString>& PhotoUrls, const TArray<FString>& ClipUrls, const FString& StrokesUrl,
		const FDateTime& UtcNow) const;
	// Downloads a stored project file named by its reference ("vornic-project-file:<project>/<file>"):
	// (its bytes, "") or (none, why).
	void FetchFileByRef(const FString& Reference, TFunction<void(const TArray<uint8>&, const FString&)> OnDone);
	// Deletes a stored project file named by its reference: (true, "") or (false, why).
	void DeleteFileByRef(const FString& Reference, TFunction<void(bool, const FString&)> OnDone);
	// The file identifier of a project-file reference, empty when the text is none.
	static FString FileGuidOfRef(const FString& Reference);
	// Writes one row (its key fields and its value text) and answers with the service's code.
	void SendSet(const TSharedRef<FJsonObject>& Key, const FString& Value, TFunction<void(const FString&)> OnDone);
	// Searches the dashboard's rows whose key holds the filter's members (at most 500): (true, the
	// rows as answered, "") or (false, none, why).
	void SendSearch(const TSharedRef<FJsonObject>& Filter, TFunction<void(bool, const TArray<TSharedPtr<FJsonValue>>&, const FString&)> OnDone);
	// The feedback cards of the run's project (cards without a name left out).
	void ReadCards(TFunction<void(bool, const TArray<FVornicFeedbackCard>&, const FString&)> OnDone);
	// The shared notes, their replies and their writers' names; one failed search fails the read.
	void ReadPool(TFunction<void(bool, const FVornicDashboardPool&, const FString&)> OnDone);
	// The display time of a row value: a stamp written in UTC (or by the dashboard) shown in the
	// viewer's time zone as "yyyy-MM-dd HH:mm", any other stamp as stored.
	static FString ReadStamp(const TSharedPtr<FJsonObject>& Value);
	// The same, shown in the named time zone (empty: the system's).
	static FString ReadStampInZone(const TSharedPtr<FJsonObject>& Value, const FString& TimeZone);
	// Empty while a run is open, else the sentence that says why none is.
	FString WhyNotOpen() const;
	// Empty for a code that means stored, else the sentence that explains the refusal.
	static FString WhyRefused(const FString& Code);
	// The text made safe between the quotes of a JSON string.
	static FString JsonEscape(const FString& Text);

	// The run's connection, captured when it opens: the dashboard server's address (no trailing "/"),
	// the user's bearer token and the package's write key; and the run's session id (empty: none).
	FString ServerUrl;
	FString ServerToken;
	FString WriteKey;
	FString SessionId;
	bool bEnded = false;
	bool bResolvingKeys = false;
	bool bWaitingForLogin = false;
	// The run's interaction mode and device category, and the user it is reported for.
	FString ActiveMode;
	FString DeviceCategory;
	FString UserGuid;
	FString UserName;

private:
	void WaitForLogin(class UVornicLoginManager& Login);
	class UVornicLoginManager* FindLoginManager() const;
	// The package's upload key and the web service's address, both empty when either is missing.
	bool FindFileService(FString& OutServer, FString& OutKey) const;
	// Stores one attachment of a note: (its reference, "") or ("", why).
	void UploadPart(const TArray<uint8>& Bytes, const FString& FileName, TFunction<void(const FString&, const FString&)> OnDone);
	void SendNoteRow(const FVornicDashboardNote& Note, const TArray<FString>& PhotoUrls, const TArray<FString>& ClipUrls, const FString& StrokesUrl,
		const TArray<FString>& Failed, FOnNoteReported OnDone);
	void SendValueRow(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone);

	TWeakObjectPtr<AVornicViewerGameState> GameState;
	bool bRunOpen = false;
};
