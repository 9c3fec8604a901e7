// A world's collaboration room session as the scene code sees it: whether it is active, the results
// the room is owed for execution contexts, and the local scene changes reported to the room.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCollabSceneSession.generated.h"

class AVornicController;
class AVornicTransformNode;
class AVornicViewerGameState;

// A local change of a node reported to the room.
struct FVornicCollabNodeReport
{
	FString Kind;
	TWeakObjectPtr<AVornicTransformNode> Node;
	bool bValue = false;
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnOwedResultSettled, int64, const TSharedRef<FJsonObject>&);

// The languages the host announces to the room when it takes the host role.
struct FVornicCollabHostAnnouncement
{
	FString VoiceCommandsLanguageTag;
	FString WrittenLanguageTag;
};
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnHostAnnounced, const FVornicCollabHostAnnouncement&);

UCLASS()
class VORNICRIZIZIRI_API UVornicCollabSceneSession : public UObject
{
	GENERATED_BODY()

public:
	// The session of the context's world when it is active, else null.
	static UVornicCollabSceneSession* GetActive(const UObject* Context);
	// The session of the context's world when it is active or waits for its room connection.
	static UVornicCollabSceneSession* GetRoomResults(const UObject* Context);

	// Notes that the room waits for the result of this key.
	void OweResult(int64 Key) { OwedResults.Add(Key); }
	bool IsResultOwed(int64 Key) const { return OwedResults.Contains(Key); }
	// Fills and sends the result owed for the key, then forgets the debt; nothing when none is owed.
	void SettleOwedResult(int64 Key, TFunctionRef<void(FJsonObject&)> Fill);

	void NotifyGlow(AVornicTransformNode* Node, bool bGlow) { Report(TEXT("glow"), Node, bGlow); }
	void NotifyGrabbable(AVornicTransformNode* Node, bool bGrabbable) { Report(TEXT("grab"), Node, bGrabbable); }
	void NotifyVisibility(AVornicTransformNode* Node, bool bVisible) { Report(TEXT("vis"), Node, bVisible); }
	const TArray<FVornicCollabNodeReport>& GetNodeReports() const { return NodeReports; }
	// A grabbable switch received from the room, applied to the local node.
	void ApplyGrabbable(AVornicTransformNode* Node, bool bGrabbable);
	// A scene variable changed here; the room learns its value.
	void NotifyVariable(class UEventsVariable* Variable);
	const TArray<TWeakObjectPtr<class UEventsVariable>>& GetVariableReports() const { return VariableReports; }

	bool bActive = false;
	bool bPendingRoomConnection = false;
	// True when the local machine hosts the room or is in no room; a client of a networked
	// session is in its server's room without hosting it.
	static bool IsRoomHostOrSolo(const UObject* WorldContext);
	bool bIsRoomHost = false;
	// True inside a relay collaboration: an active scene session exists or the collaboration
	// manager is in a lobby.
	static bool IsRelaySession(const UObject* WorldContext);

	// Scene start and mixed-reality sync --------------------------------------------------------
	// Binds the session's scene-start handler to the game state's scene-start event.
	void BindSceneStart(AVornicViewerGameState* GameState);
	bool HasSceneStarted() const { return bSceneStarted; }
	// Marks the mixed-reality players as synchronised and tells the game state's listeners.
	void RefreshMRSync();

	// Languages, host and voice -----------------------------------------------------------------
	// The room's languages applied to the game state (an empty tag leaves that language alone).
	void ApplyLanguage(const FString& VoiceCommandsLanguageTag, const FString& WrittenLanguageTag);
	// Takes the host role and announces the game state's selected languages to the room.
	void AnnounceHost();
	// A recognition made on a peer, raised on the local game state's recognition events; a
	// command identity that is not valid raises only the word.
	void ApplyVoice(const FString& RecognizedWord, const FVornicGUID& Command, AVornicController* User);
	// A peer joined the room's scene: the game mode's user-joined event fires with it.
	void NotifyUserJoined(AVornicController* Controller);
	FVornicOnHostAnnounced OnHostAnnounced;
	// The results sent to the room, by key.
	FVornicOnOwedResultSettled OnOwedResultSettled;

private:
	static UVornicCollabSceneSession* FindForWorld(const UObject* Context, bool bAcceptPending);
	void Report(const TCHAR* Kind, AVornicTransformNode* Node, bool bValue);

	void HandleSceneStarted() { bSceneStarted = true; }
	AVornicViewerGameState* FindGameState() const;

	TWeakObjectPtr<AVornicViewerGameState> BoundGameState;
	FDelegateHandle SceneStartHandle;
	bool bSceneStarted = false;
	TSet<int64> OwedResults;
	TArray<FVornicCollabNodeReport> NodeReports;
	TArray<TWeakObjectPtr<class UEventsVariable>> VariableReports;
};
