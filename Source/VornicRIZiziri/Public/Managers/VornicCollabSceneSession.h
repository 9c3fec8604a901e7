// A world's collaboration room session as the scene code sees it: whether it is active, the results
// the room is owed for execution contexts, and the local scene changes reported to the room.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Dom/JsonObject.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicHeldEvents.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicRelayRows.h"
#include "Managers/VornicCollabWaitCube.h"
#include "Managers/VornicRelayLink.h"
#include "Managers/VornicRoomResults.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Engine/TimerHandle.h"
#include "Misc/Optional.h"
#include "Misc/SaidOnce.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCollabSceneSession.generated.h"

enum class EVornicMaterialType : int32;

class AVornicController;
class AVornicTransformNode;
class AVornicViewerGameState;
struct FVRPackageCache;
struct FVornicRelayFrame;
struct FVornicReadOperation;
struct FVornicReaderEventData;

// A local change of a node reported to the room.
struct FVornicCollabNodeReport
{
	FString Kind;
	TWeakObjectPtr<AVornicTransformNode> Node;
	bool bValue = false;
};

// A change that scene logic made, noted for the room's next forwarded batch: a touched row (kind and
// room-clock key), a logic flag, a copy with its derived key pairs, a deletion, or a room event.
struct FVornicCollabLogicNote
{
	FString Kind;
	FString Key;
	TWeakObjectPtr<UObject> Object;
	TWeakObjectPtr<UObject> Other;
	bool bValue = false;
	TArray<TPair<FGuid, FGuid>> DerivedPairs;
	// Material edits ("rgb", "alpha", "tex") and media cues ("cue": channel in Text, kind in CueKind).
	FLinearColor Color = FLinearColor::Black;
	double Value = 0.0;
	FString Text;
	int32 CueKind = 0;
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnOwedResultSettled, int64, const TSharedRef<FJsonObject>&);



// The languages the host announces to the room when it takes the host role.
struct FVornicCollabHostAnnouncement
{
	FString VoiceCommandsLanguageTag;
	FString WrittenLanguageTag;
};
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnHostAnnounced, const FVornicCollabHostAnnouncement&);

// The room session of a game world: when the world serves a room launch it connects to the room's
// relay once the scene has started, says hello, and from the welcome on carries the room's traffic
// until the user leaves, the host ends the session or the world goes.
UCLASS()
class VORNICRIZIZIRI_API UVornicCollabSceneSession : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	// Sessions are kept in a small list of their own, so that finding a world's session does not walk
	// every object (it is asked on every node move).
	void PostInitProperties() override;

	// Session records ------------------------------------------------------------------------------
	// One event of the outbox (at most 512), with the platform seconds when it was queued.
	struct FQueuedEv
	{
		FString Kind;
		TSharedRef<FJsonObject> Ev;
		double QueuedAt = 0.0;
	};
	// One entry of the peer table: the relay's description of the machine, the avatar that shows it
	// and the controller that stands for its user in the scene.
	struct FPeer
	{
		FVornicRelayPeer Peer;
		TWeakObjectPtr<class AVornicCollabPeerAvatar> Avatar;
		// A peer's proxy controller; scripting hooks may stand another controller in.
		TWeakObjectPtr<AVornicController> Controller;
		bool bMRSynced = false;
	};
	// A node a peer holds.
	struct FRemoteHold
	{
		int32 Peer = -1;
		bool bSceneBuild = false;
		bool bHand = false;
	};
	// A running glide towards a received transform.
	struct FXfGlide
	{
		FTransform Target;
		double UpdatedAt = 0.0;
	};
	// A body whose final rest pose this machine reports.
	struct FSettling
	{
		double CheckAt = 0.0;
		double GiveUpAt = 0.0;
	};
	// A rest pose received from the host, held until this machine's own logic leaves the node alone
	// (platform seconds: receipt plus 2 s).
	struct FHeldRest
	{
		TSharedPtr<FJsonValue> Row;
		double Until = 0.0;
	};
	// When (platform seconds, engine frame) this follower's own logic last moved a node.
	struct FLocalMove
	{
		double Time = 0.0;
		uint64 Frame = 0;
	};
	// A speech being put together on the host.
	struct FSpeechInFlight
	{
		FString Agent;
		FString Key;
		bool bTurn = true;
		TArray<uint8> Pcm;
	};
	// A node that exists in the room but not in the scene document: a catalog model or a copy.
	struct FMadeNode
	{
		FString Guid;
		bool bCatalog = false;
		FString Src;
		FString Url;
		FString Name;
		bool bLogic = false;
		bool bInstance = false;
		// A logic copy's (source GUID, copy GUID) pairs in the order the copy made them, and the room
		// parent each copied node had when it was made (empty for none).
		TArray<TPair<FString, FString>> Ids;
		TMap<FString, FString> BornParents;
	};
	// A catalog placement of this machine in progress, announced to the room under its wait id.
	struct FLocalWait
	{
		TWeakObjectPtr<class AVornicPlacementActor> Actor;
		FString Id;
		FString Url;
		FString Name;
		int32 LastPercent = -1;
		bool bSpawned = false;
	};
	// A download of another machine's catalog model, by the model's room GUID.
	struct FRemoteImport
	{
		FString Wait;
		FString Url;
		FString Name;
		TSharedPtr<FJsonObject> Ev;
		TWeakObjectPtr<class AVornicDocumentNode> Doc;
		bool bHidden = false;
		bool bRemoved = false;
	};

private:
	// Waiting cubes of other machines' catalog placements, by lower-case wait id: the reflected
	// member of the session, so that the engine knows the references. The world owns the cubes, and
	// a cube destroyed elsewhere (the world going) reads as null here instead of dangling.
	UPROPERTY()
	TMap<FString, TWeakObjectPtr<AVornicCollabWaitCube>> RemoteWaits;

public:
	// Lifecycle ------------------------------------------------------------------------------------
	// Game worlds only.
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	// Keeps the manager and the launch ticket; with a ticket, waits for the scene to start.
	void OnWorldBeginPlay(UWorld& InWorld) override;
	// The host ends the scene for everybody, another machine leaves (not while the application
	// exits); then the session shuts down.
	void Deinitialize() override;
	// Once per frame while active: the local user's input of the last frame leaves first.
	void Tick(float DeltaTime) override;
	bool IsTickable() const override { return bActive; }
	// Opens the relay connection at the configured relay address; nothing when active already.
	void Connect();
	// Stops the session: the socket closed when asked, peers and room results forgotten.
	void Shutdown(bool bCloseSocket);
	// The socket opened (first time and after every reconnection): the notice goes, "hello" is sent.
	void HandleOpened();
	// The connection was lost: peers and the peer id go; with a retry the notice is shown, without
	// one the outbox is dropped.
	void HandleClosed(bool bWillRetry, const FString& Reason);
	// The "hello" that introduces this machine to the relay.
	TSharedRef<FJsonObject> MakeHello() const;
	// The scene and launch this session stands for, from the ticket, the run's scene path and the
	// running package; the host makes the launch tag.
	void ResolveMyScene();
	// The world's first local player controller when it is the viewer's, else null.
	AVornicController* GetLocalController() const;
	// The world's game state when it is the viewer's, else null.
	AVornicViewerGameState* GetGameState() const;
	void ClearConnectionNotice();
	// The launch ticket the world began play with.
	bool bHasTicket = false;
	FVornicCollabSceneTicket Ticket;
	TWeakObjectPtr<UVornicCollabManager> CollabManager;
	bool bWelcomed = false;
	int32 WelcomeGeneration = 0;
	int32 MyColor = 0;
	// The host announced that it orders the peers' inputs.
	bool bPinInputs = false;

	// The world's event manager and its room clock, null when missing.
	class AVornicEventManager* GetEventManager() const;
	class UVornicRoomClock* GetRoomClock() const;

	// Catching up ----------------------------------------------------------------------------------
	// After a welcome: a newcomer the relay asks to catch up asks the room for a snapshot; anyone
	// else is caught up at once.
	void StartCatchUp(const TSharedRef<FJsonObject>& Welcome);
	// Sends "syncask" and gives up after a while without an answer (the peer the relay named is only
	// told for the record). bAgain marks an ask for a snapshot whose answer this machine could not take.
	void AskHostForSnapshot(int32 RelayNamedPeer = -1, bool bAgain = false);
	// While the room's host could not be told apart, the host's answer to this machine's ask was
	// refused like any other host frame: once the host is known again, the snapshot is asked for
	// again, whether this machine still waits or has gone on without it.
	bool bSnapshotLostToDoubt = false;
	void AskAgainAfterDoubt();
	// Each give-up timer armed replaces the one before it (an ask again outlives the first ask's).
	int32 SnapshotWaits = 0;
	// A re-welcome found no host: the next accepted host announcement asks for the snapshot; without
	// one the wait ends after 30 s.
	void WaitForHost();
	bool bWaitingForHost = false;
	// The room clock's row and the room variables; the host adds the highest lineage it has issued.
	TSharedRef<FJsonObject> BuildSnapshot() const;
	// A worn gadget's "hidden from other users" flag; false for a node that is no gadget.
	static bool IsGadgetHiddenFromOthers(const AVornicTransformNode* Node);
	// The scene rows of the snapshot: transforms of main nodes moved from where the scene placed them
	// (or moved by the room), visibility, worn gear, glows, grabbable switches and videos.
	void AddSceneRows(FJsonObject& State) const;
	// The snapshot with every key present in the fixed order ("clk" only when given).
	static TSharedRef<FJsonObject> OrderSnapshot(const FJsonObject& State);
	// A late joiner takes the scene rows of visibility and worn gear, materials, lights, web pages,
	// glows and grabbable switches, in this order.
	void ApplySceneRows(const FJsonObject& State);
	// Row appliers shared by the snapshot and forwarded batches: transforms, visibility ([id, shown]
	// or [id, shown, 0, own, viewer]), grabbable switches and logic glows.
	void ApplyXfRows(const TArray<TSharedPtr<FJsonValue>>& XfRows, const TSet<FString>* Skip = nullptr);
	// The rows of a value: read rows straight (a relay frame's snapshot keeps them so), others as an array.
	void ApplyXfRows(const FJsonValue& XfRows, const TSet<FString>* Skip = nullptr);
	// One row given as a JSON value (skipped unless an array of two cells or more, the first its id).
	void ApplyXfValue(const TSharedPtr<FJsonValue>& Value, const TSet<FString>* Skip);
	// One transform row: its id, its fields and, made only when needed, its cells as JSON values.
	void ApplyXfRow(const FString& Id, const FVornicXfFields& Fields, TFunctionRef<TArray<TSharedPtr<FJsonValue>>()> CellValues, const TSet<FString>* Skip);
	// Visibility in two passes: without bGadgets every node outside mask and hands gadgets, with it
	// the parts inside a worn gadget (after the gear is on); a gadget itself is never changed.
	void ApplyVisRows(const TArray<TSharedPtr<FJsonValue>>& VisRows, bool bGadgets);
	void ApplyGrabonRows(const TArray<TSharedPtr<FJsonValue>>& GrabRows);
	// Chain glows [id, on, seconds]: a timed glow glows for what is left of it after Elapsed seconds.
	void ApplyChainGlowRows(const TArray<TSharedPtr<FJsonValue>>& GlowRows, const TSet<FString>* Skip = nullptr, double Elapsed = 0.0);
	// A snapshot that names all the room's chain glows ("cglowAll"): main nodes that glow here
	// without a kept row (on, not run out after Elapsed), a user's room glow or an exempt node among
	// their ancestors are switched off, and the timers of their glows cancelled.
	void KeepRoomGlows(const TArray<TSharedPtr<FJsonValue>>& GlowRows, const TSet<FString>& Exempt, double Elapsed);
	// The room id of a node's parent as snapshots compare parents (empty for a document, a grab
	// helper or no parent).
	FString ParentIdForRoom(const AVornicTransformNode* Parent) const;
	// Answers a peer's request with "sync"; the host answers each peer once per connection, and once
	// more when the peer asks again for an answer it could not take (bAgain).
	void ProvideSnapshot(int32 ForPeer, bool bAgain = false);
	// Bytes kept free in a snapshot frame for what Send adds (the launch tag).
	static constexpr uint64 SnapshotFrameMargin = 1024;
	// Takes the host's snapshot while one is awaited; an answer from another peer is set aside (the
	// first only) and taken when the host's does not come.
	void HandleSync(const TSharedRef<FJsonObject>& Message);
	// Ends the wait with one "sync": a snapshot of another scene is not taken (held events and the
	// outbox go); any other is applied, then held events replay.
	void TakeSnapshot(const TSharedRef<FJsonObject>& Message);
	// The host's scene row ("g" GUID, "v" version, "f" file, "l" launch) against this machine's scene:
	// false for another scene (opened through the lobby when it can, one toast); a new launch tag is
	// taken.
	bool CheckHostScene(const TSharedPtr<FJsonObject>& Scene);
	TSharedRef<FJsonObject> SceneRow() const;
	// The scene this session stands for, as the room compares scenes.
	struct FSceneId
	{
		FString Guid;
		FString Version;
		FString File;
		FString Path;
	};
	FSceneId SceneId;
	TSharedPtr<FJsonObject> SetAsideSync;
	// The host was found on another scene: no "ev" or "pose" leaves this machine any more.
	bool bOpeningHostScene = false;
	bool bOpeningHostFile = false;
	// The wait for a snapshot ended without any answer (the host refused one or never sent it).
	bool bSnapshotMissed = false;
	void ApplySnapshot(const TSharedPtr<FJsonObject>& State);
	void ApplySnapshotStates(const FJsonObject& State);
	// The room clock's catch-up window closed: the kept snapshot rows are applied again, except what
	// changed live meanwhile.
	void HandleCatchUpSettled();
	// The walk of every stepping multi-action of the room's nodes: [node id, current index, direction].
	TArray<TSharedPtr<FJsonValue>> MultiRows() const;
	// Restores the walks of the rows' multi-actions; rows of nodes not known here are skipped.
	void ApplyMultiRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Snapshot multi rows whose node did not exist yet; applied once it registers.
	TArray<TSharedPtr<FJsonValue>> PendingMultiRows;
	// Snapshot sequence rows whose sequence did not exist yet (a catalog model being read), applied
	// once it registers, advanced by the time since the snapshot's rows were applied.
	TArray<TSharedPtr<FJsonValue>> PendingSeqRows;
	double SeqRowsTime = 0.0;
	void ApplyPendingPartRows();
	// The users' attribute rows of a snapshot, [peer id, rows]; rows of users in Skip are left.
	void ApplyUserRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>& Skip);
	// A snapshot's rows kept from its application until the room clock's catch-up settles, and the
	// keys that live changes took over meanwhile (those rows are not applied again). Copies are
	// member-wise: the settle works on a copy, as what it applies may add keys to the kept sets.
	struct FCatchUpRows
	{
		// The snapshot's "xf", "seqs", "mats", "users", "wr", "web", "nattrs", "grabon", "nograb" and
		// "cglow" rows.
		TArray<TSharedPtr<FJsonValue>> Xf;
		TArray<TSharedPtr<FJsonValue>> Seqs;
		TArray<TSharedPtr<FJsonValue>> Mats;
		TArray<TSharedPtr<FJsonValue>> Users;
		TArray<TSharedPtr<FJsonValue>> Writers;
		TArray<TSharedPtr<FJsonValue>> Web;
		TArray<TSharedPtr<FJsonValue>> Attrs;
		TArray<TSharedPtr<FJsonValue>> GrabOn;
		TArray<TSharedPtr<FJsonValue>> NoGrab;
		TArray<TSharedPtr<FJsonValue>> ChainGlows;
		// The snapshot carried "cglowAll": its chain glows are all the room's chain glows.
		bool bChainGlowAll = false;
		// Nodes whose chain glow this machine's own logic changed outside the clock's replay.
		TSet<FString> ChainGlowTouched;
		// Platform seconds when the rows were kept: sequences and timed glows age from here.
		double StartTime = 0.0;
		// Node keys of "xf", "grab", "seq" and "mat" events and user ids of "uattr" events taken live:
		// exempt from the transform, sequence, material and user rows.
		TSet<FString> Touched;
		// Web pages, attribute sets and grab flags changed outside the replay.
		TSet<FString> WebTouched;
		TSet<FString> AttrTouched;
		TSet<FString> GrabTouched;
	};
	TOptional<FCatchUpRows> CatchUpRows;
	// The last snapshot's "vis" rows, applied again whenever the clock's catch-up settles (also
	// when no rows were kept for it).
	TArray<TSharedPtr<FJsonValue>> RoomVisRows;
	// The gadgets the last snapshot listed as worn (unset until a snapshot carried "gear"), and the
	// gadgets whose wearing room input changed since.
	TOptional<TSet<FString>> RoomGear;
	TSet<FString> RoomTouchedGear;
	// The snapshot's "gear" rows: the gadgets of other users go on their wearers here, then what this
	// machine's user still wears from before the join but the room does not list comes off.
	void ApplySnapshotGear(const TArray<TSharedPtr<FJsonValue>>& Rows);
	void TakeOffGearTheRoomTookOff();
	static FCatchUpRows KeepCatchUpRows(const FJsonObject& State);
	// A change of this kind and key made live (not by the clock's catch-up replay, not by applying the
	// kept rows) while catch-up rows are kept.
	void NoteTouchedLive(const TCHAR* Kind, const FString& Key);
	bool IsReplayingCatchUp() const;
	bool bAwaitingSnapshot = false;
	bool bCaughtUp = false;

	// Peers ----------------------------------------------------------------------------------------
	// A machine in the room: its stand-in controller (with a peer avatar) is made here.
	void AddPeer(int32 PeerId);
	void AddPeer(const FVornicRelayPeer& Peer);
	void RemovePeer(int32 PeerId);
	// Removes every peer, switches on again the bodies suspended for peers' holds (whoever held
	// them) and forgets the holds, glides and moves that belonged to the room.
	void RemoveAllPeers();
	int32 NumPeers() const { return Peers.Num(); }
	TMap<int32, FPeer> Peers;

	// Input events -----------------------------------------------------------------------------------
	// The input whose events are being made or applied now: this machine's own input of the current
	// frame, or a peer's while it is applied.
	struct FInputScope
	{
		int32 Peer = -1;
		int32 Number = 0;
		bool bRan = false;
		uint64 Frame = 0;
		bool bOpen = false;
	};
	const FInputScope& GetInputScope() const { return InputScope; }
	// An event received from another peer is being applied now.
	bool IsApplyingPeerEvent() const { return RemoteApplyDepth > 0; }
	bool HasCurrentLocalInput() const;
	// The local user pressed or released a key, or pressed or released a grip: sent at the frame end
	// with the frame's input number.
	void NotifyKey(const FString& Key, bool bOn);
	void NotifyGrip(bool bLeftHand, bool bOn);
	// Sends the local input events of the frame, each marked with whether its input ran scene logic.
	void FlushLocalInputEvs();
	// Sends the events held behind the own input, in order.
	void ReleaseHeldBehindOwnInput();
	// On the host: "tg", the room clock's tick generation, on ordered inputs and grabs that are not
	// a hand's.
	void StampTickGeneration(const FString& Kind, FJsonObject& Ev) const;
	static void EndLocalInputActions(const UObject* Context);
	// A peer's input of an ordered kind: true when it is to be applied now (the host also puts it in
	// its clock frame; a follower applies it only in the host's order).
	bool OrderInput(const FString& Kind, const TSharedRef<FJsonObject>& Ev, int32 From);
	void ApplyTap(const TSharedRef<FJsonObject>& Ev, AVornicController* User);
	void ApplyKey(const TSharedRef<FJsonObject>& Ev, AVornicController* User);
	void ApplyGrip(const TSharedRef<FJsonObject>& Ev, AVornicController* User);
	void ApplyHover(const TSharedRef<FJsonObject>& Ev, int32 From);
	// An item of a node's dynamic menu was chosen here; peers run it as the sender's choice, in the
	// host's order (the menu need not be open there).
	void NotifyMenu(AVornicTransformNode* Node, const FString& ItemId);
	void ApplyMenu(const TSharedRef<FJsonObject>& Ev, AVornicController* Sender);
	// The room clock hears of this machine's own ordered inputs as they leave (a follower only), so
	// that it can match them with the host's frames.
	void NoteOwnInput(const FString& Kind, const FJsonObject& Ev);
	// On a follower: the room clock's logic point as "ck" (frame) and "kt" (host tick).
	void StampClock(const TSharedRef<FJsonObject>& Ev) const;
	// Where in the room's logic a node that a peer holds was first moved by the room during that hold.
	void NoteHeldMove(const FString& NodeId, const TCHAR* Why);
	// Forgets the first room move of a node whose peer hold ended.
	void ForgetHeldMove(const FString& NodeId) { LastRoomMove.Remove(NodeId.ToLower()); }
	const TMap<FString, UVornicRoomClock::FLogicPoint>& GetLastRoomMoves() const { return LastRoomMove; }
	// A key name of the room's web peers as the viewer names keys; empty for keys it does not map.
	static FString WebKeyToUE(const FString& Key);
	// The node of a room GUID text on this machine, or null.
	AVornicTransformNode* FindNode(const FString& Guid) const;
	// The node that simulates physics for a node: itself or its first physics child, when that
	// carries "SimulatePhysics"; null otherwise.
	static AVornicTransformNode* PhysicsOwnerOf(AVornicTransformNode* Node);

public:
	// The session of the context's world when it is active, else null.
	static UVornicCollabSceneSession* GetActive(const UObject* Context);
	// The session of the context's world when it is active or waits for its room connection.
	static UVornicCollabSceneSession* GetRoomResults(const UObject* Context);

	// Notes that the room waits for the result filed under the caller's token (with the room-result
	// key it is sent under; a later call for the token replaces the key).
	void OweResult(int64 Token, const FString& ResultKey = FString()) { Results.Owe(Token, ResultKey); }
	bool IsResultOwed(int64 Token) const { return Results.IsOwed(Token); }
	// Fills the result owed for the token and sends it under its key, then forgets the debt; nothing
	// when none is owed.
	void SettleOwedResult(int64 Token, TFunctionRef<void(FJsonObject&)> Fill);

	// Room results: every machine makes the same key for the same call ("name#n", n counting the
	// keys made for the name, ignoring case); the machine that owes the result sends it, the others
	// await it.
	FString NextResultKey(const FString& Name);
	// The relay peer id of a user: this machine's own for a local controller, the peer's for a
	// peer's proxy controller; -1 when unknown.
	int32 PeerIdOf(const AVornicController* Controller) const;
	// Makes the result {"key": key, ...fields}, keeps it for late joiners and sends it to the room
	// (kept among the unsent results until the room connection takes them).
	void SendResult(const FString& ResultKey, TFunctionRef<void(FJsonObject&)> Fill);
	// Calls back with the result of the key: at once when it arrived already, else when it arrives.
	void AwaitResult(const FString& ResultKey, TFunction<void(const TSharedRef<FJsonObject>&)> Callback);
	// A result arrived from the room (or the snapshot); a key is delivered at most once.
	void ApplyResult(const TSharedRef<FJsonObject>& Result);
	// Makes the result here and now, for the room and for this machine.
	void ResolveResult(const FString& ResultKey, TFunctionRef<void(FJsonObject&)> Fill);
	// On the host: answers a key owed by a peer that has left with its kind's failure values.
	void AnswerGone(const FString& ResultKey);
	// On the host, when a peer leaves: its owed keys that are awaited here are answered as failed.
	void SettleLeaverResults(int32 PeerId);
	// The room can no longer answer (the host left, the session ended or was left): every awaited
	// key is answered here with its kind's failure values, so that no waiting logic hangs.
	void FailAwaitedResults();
	int32 NumAwaitedResults() const { return Results.NumAwaited(); }
	// The snapshot's result rows: the key counts ("rkeys" [name, count], names without an input
	// stamp) and the kept results ("rres"); a joiner counts on from the room's counts and takes the
	// kept results it awaits.
	TArray<TSharedPtr<FJsonValue>> ResultKeyRows() const;
	TArray<TSharedPtr<FJsonValue>> KeptResultRows() const;
	void ApplyResultRows(const TArray<TSharedPtr<FJsonValue>>* KeyRows, const TArray<TSharedPtr<FJsonValue>>* ResultRows);
	const TArray<TSharedRef<FJsonObject>>& GetUnsentResults() const { return Results.Unsent; }
	TArray<TSharedRef<FJsonObject>> TakeUnsentResults() { return MoveTemp(Results.Unsent); }
	const TMap<FString, TSharedRef<FJsonObject>>& GetKeptResults() const { return Results.GetKept(); }

	// A user made a node glow, grabbable or shown for the viewer here: the room learns it ("glow",
	// "grabon", "vis"); the glow and the grabbable flag are kept for the snapshot.
	void NotifyGlow(AVornicTransformNode* Node, bool bGlow);
	void NotifyGrabbable(AVornicTransformNode* Node, bool bGrabbable);
	void NotifyVisibility(AVornicTransformNode* Node, bool bVisible);
	// An action of a web page on a panel node ("panel": "ev" an event, "seq" a sequence, "variant" a
	// variant with its visibilities in "v"), and a peer's, run through the panel's page bridge.
	void NotifyPageAction(AActor* Actor, const FString& Action, const FString& Id, const TSharedPtr<FJsonValue>& Value);
	void ApplyPageAction(const TSharedRef<FJsonObject>& Ev);
	// A peer's "glow", "grabon" and "vis".
	void ApplyGlowEv(const TSharedRef<FJsonObject>& Ev);
	void ApplyGrabbableEv(const TSharedRef<FJsonObject>& Ev);
	void ApplyVisibilityEv(const TSharedRef<FJsonObject>& Ev);
	// Ids of nodes a user of the room made glow, and the grabbable flags users or logic set last.
	TSet<FString> RoomGlows;
	TMap<FString, bool> GrabbableFlags;
	const TArray<FVornicCollabNodeReport>& GetNodeReports() const { return NodeReports; }
	// The user's own interactions, for the room: taps (with the node's room chain), grabs and
	// releases, scene-building copies, deletions and moves.
	TArray<FString> TapChain(const AVornicTransformNode* Node) const;
	// Opens the current frame's local input, or keeps it: every input handler of one frame shares it.
	void OpenLocalInput();
	// Sends the tap to the room at once, as part of the current local input.
	void NotifyTap(AVornicTransformNode* Node, const TArray<FString>& Chain, const TOptional<FVector>& Location);
	// A grab of this user took or let go of the node: held nodes stream to the room, a let-go node
	// settles from here.
	void NotifyGrab(AVornicTransformNode* Node, bool bOn);
	// Runs Fn once the room clock's running logic chain is done (nothing queued for its next tick),
	// or after eight advances of the clock at most.
	void AfterChain(TFunction<void()> Fn, int32 Waits);
	// The release record: the pose, the clock stamps and, for a body that simulates physics, its
	// linear and angular velocities ("v", "w").
	void CaptureRelease(AVornicTransformNode* Node, const TSharedRef<FJsonObject>& Ev);
	// A peer's "grab": the node is held by that peer here (its physics stopped, local grabs of it
	// refused, this user's own hold of it given up); the release lands it and runs the grab rules.
	void ApplyGrab(const TSharedRef<FJsonObject>& Ev, int32 From, AVornicController* User);
	// Whether the holder's release pose is older than scene logic's first move of the node during the
	// hold (by the clock stamps "ck" and "kt").
	bool IsStaleHolderPose(const FString& Guid, const TSharedPtr<FJsonObject>& Ev, UVornicRoomClock::FLogicPoint& OutPoint) const;
	// The scene's grab rules of a peer's grab: now, at the host's tick, or when the host's frame
	// brings its "grabev".
	void RunGrabRules(AVornicTransformNode* Node, const FString& Guid, int32 From, AVornicController* User, bool bOn, const TSharedRef<FJsonObject>& Ev);
	void ApplyGrabRules(const TSharedRef<FJsonObject>& Ev, int32 From, AVornicController* User);
	// On the host: a peer's plain grab goes into the room clock's order as a "grabev".
	void FrameHostGrab(const TSharedRef<FJsonObject>& Ev, int32 From);
	// A leaver's grabs: their release rules run here; its holds end and their bodies resume.
	void ReleaseLeaversGrabs(int32 PeerId);
	void ResumeLeaversBodies(int32 PeerId);
	// Switches physics on again for every body suspended because a peer held it, then forgets them.
	void ResumeRemoteSuspended();
	// The host orders the grab rules of peers' grabs ("pgr" of its announcement).
	bool bPeerGrabRules = false;
	// "guid#peer" of leavers' holds whose release rules ran here when the holder left.
	TSet<FString> LeaverReleases;
	// A user copy made here: registered under the copy root's entity GUID and sent as "sbcopy".
	void NotifyCopied(AVornicTransformNode* Source, AVornicTransformNode* Copy);
	// A peer's "sbcopy" (or a queued "copy" row): the same copy made here under the room's GUID;
	// the copy, or null when nothing was made (unknown source, GUID already known, no scene).
	AVornicTransformNode* ApplyCopy(const TSharedRef<FJsonObject>& Ev);
	// A user deletion here, before the node goes: forgotten by the session and sent as "sbdel".
	void NotifyDeleted(AVornicTransformNode* Node);
	// A peer's "sbdel": the node and its subtree deleted here, without telling the room.
	void ApplyDelete(const TSharedRef<FJsonObject>& Ev);
	// Forgets everything the session keeps about the node of that room GUID; a scene-document node
	// is remembered in RemovedNodes for the snapshot's "gone" rows.
	void NoteRemoved(const FString& Id);
	// Deletes the node and its subtree without reporting it; the local gizmo lets go of it first.
	void DeleteNodeHere(AVornicTransformNode* Node);
	// The snapshot's "gone" rows: written from RemovedNodes, applied as deletions.
	TArray<TSharedPtr<FJsonValue>> GoneRows() const;
	void ApplyGoneRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Normalised room GUIDs of deleted nodes that were not made or registered at run time.
	TSet<FString> RemovedNodes;
	// A diagnostic: an event of a node kind whose ids ("guid", the texts of "chain") name no node
	// here and no node removed in this session is said in a log line, once per id.
	void WarnIfUnresolved(const FString& Kind, const FJsonObject& Ev);
	static constexpr int32 MaxUnresolvedIds = 256;
	FSaidOnce UnresolvedIds{MaxUnresolvedIds};
	// The node moved with this user's scene-building gizmo goes to the room as an "xf" ("fin" 1 at
	// the end of the move); moves under way at most every 0.05 s.
	void NotifySceneBuildMove(AVornicTransformNode* Node, bool bFinished);
	// True when a room peer holds the node or one of its ancestors.
	bool IsNodeHeldByPeer(const AVornicTransformNode* Node) const;
	int32 NumLocalInputs = 0;
	// A grabbable switch received from the room, applied to the local node.
	void ApplyGrabbable(AVornicTransformNode* Node, bool bGrabbable);
	// A scene variable changed here; the room learns a room variable's value ("var").
	void NotifyVariable(class UEventsVariable* Variable);
	// A peer's "var": the main package's variable of that GUID takes the value, unless it holds it.
	void ApplyVariable(const TSharedRef<FJsonObject>& Ev);
	const TArray<TWeakObjectPtr<class UEventsVariable>>& GetVariableReports() const { return VariableReports; }

	// Scene logic's changes of nodes ---------------------------------------------------------------
	// With an active session and a non-empty key: notes that logic touched the row of that kind
	// ("xf", "vis", "cglow", "gear", "wr") for the next forwarded batch; "xf" also notes the node of
	// the key as moved. Nothing without an active session.
	static void ForwardTouch(const UObject* Object, const TCHAR* Kind, const FString& Key);
	// A node's move ("xf"), its key made from the node's entity GUID only when something notes it.
	static void ForwardNodeMove(const UObject* Object, const struct FVornicGUID& Guid);
	// Logic changes of a node flag ("col", "phys", "sock"), grab switches ("grabon"/"nograb"),
	// deletions ("del") and copies (with the derived key pairs).
	void NoteLogicFlag(const FString& Kind, AVornicTransformNode* Node);
	void NoteLogicGrabbable(AVornicTransformNode* Node, bool bGrabbable);
	void NoteLogicIgnoreGrab(AVornicTransformNode* Node, bool bIgnore);
	void NoteLogicDelete(AVornicTransformNode* Node);
	void NoteLogicCopy(AVornicTransformNode* Source, AVornicTransformNode* Copy, const TArray<TPair<FGuid, FGuid>>& Pairs, bool bInstance);
	// Material edits made by scene logic, applied by the room's other peers.
	void NoteLogicMaterialColor(class AVornicMaterial* Material, const FLinearColor& Color);
	void NoteLogicMaterialAlpha(class AVornicMaterial* Material, float Value);
	void NoteLogicMaterialTexture(class AVornicMaterial* Material, const FString& FileName);
	// Queues a media cue (channel "sound" or "video", the entity key, kind 1 toggle, 2 play, 3 stop,
	// 4 seek, 5 play for a duration, and its value) for the next batch; nothing without an active
	// session or with an empty key.
	static void ForwardCue(const UObject* Context, const FString& Channel, const FString& Key, int32 Kind, double Value);
	// Shares a hover with the peers; false (sending nothing) for a user who may not interact: the
	// hover is raised here only when true.
	bool ShareHover(AVornicTransformNode* Node, AVornicController* Controller, bool bOn);
	// Runs a release step as this machine's own, so that it reaches the room.
	void ReleaseByLogic(AVornicTransformNode* Node, TFunctionRef<void()> Step);
	// Room events: a hand holds or lets go of a node; a node's grab rail is about to change (a node
	// this user carries leaves the old rail at its frame, "seq"); a sequence a hand drives starts or
	// ends (its end sends the frame where the hand left it); a browser node's live page.
	void NotifyHandHold(AVornicTransformNode* Node, bool bOn);
	void NotifyGrabRailChange(AVornicTransformNode* Node, class AVornicAnimationSequence* NewSequence);
	void NotifyHandSequence(class AVornicAnimationSequence* Sequence, bool bOn);
	void NoteBrowserPage(const AVornicTransformNode* Node);
	const TArray<FVornicCollabLogicNote>& GetLogicNotes() const { return LogicNotes; }

	// Legacy logic's room hooks ---------------------------------------------------------------------
	// A user zone tripped here: the room's peers run the same zone (an "uzone" room event).
	void SendUserZone(const FString& Key);
	// A logic input (a system trigger, a graph event) ran on this machine; nothing without an active
	// session.
	static void NoteInputRan(const UObject* Context);
	int32 GetInputsRan() const { return InputsRan; }
	// The scene's systems whose event is an enter or leave event with an area node, in the event
	// manager's order: a system's place in this list is its area index in the room.
	TArray<class UVornicEventResponseSystem*> GetAreaSystems() const;
	// The local user entered or left the area of the event: the room learns the index of its system
	// among the area systems (an "area" room event); an event of no area system sends nothing.
	void NotifyPlayerArea(const class UVornicEvent* Event);
	// A peer's "area": the same area's response system fires here, as that peer's input.
	void ApplyArea(const TSharedRef<FJsonObject>& Ev);
	// Keeps a timed glow's timer under the node's key so that a room snapshot can carry it; nothing
	// without a session in the context's world.
	static void NoteGlowTimer(const UObject* Context, const FString& Key, const FTimerHandle& Timer);
	const TMap<FString, FTimerHandle>& GetGlowTimers() const { return GlowTimers; }
	// Logic gave the node the action of the change-action response: peers apply the same response's
	// action to their node.
	void NoteChangedAction(AVornicTransformNode* Node, const FVornicGUID& Response);
	const TMap<FString, FString>& GetChangedActions() const { return ChangedActions; }
	// This machine's relay peer id (-1 unknown) and the users of the room's peers.
	int32 MyPeerId = -1;
	// The controller of a relay peer (the local one for the own id), or null.
	AVornicController* GetUserByPeerId(int32 PeerId) const;
	void SetPeerUser(int32 PeerId, AVornicController* Controller);
	// The keys of the nodes that logic moved since the last batch.
	const TSet<FString>& GetMovedKeys() const { return MovedKeys; }
	// Whether hovers are shared with the peers (interaction sharing).
	bool bShareInteractions = false;
	// Room names of the nodes whose release ReleaseByLogic runs right now.
	TSet<FString> LogicReleases;

	// Scene, people and catalog notices ----------------------------------------------------------
	// A notice may go to the room: active, not left, the relay open, the own peer id known and no
	// room input being applied.
	bool CanSendNotice() const;
	// The room link is up: active, not left, the relay open and the own peer id known.
	bool IsRoomLinkUp() const;
	// A scene state was picked from the scene-state list ("state"); peers apply the same state.
	void NotifySceneState(const FVornicGUID& State);
	void ApplySceneState(const TSharedRef<FJsonObject>& Ev);
	// A scene state was applied here: the list of applied states forgets everything at a stand-alone
	// state, else the state moves to its end (the snapshot gives the list to late joiners).
	void NoteSceneState(const FVornicGUID& State, bool bStandAlone);
	TArray<FString> AppliedStates;
	// A recognised sentence and the voice command it matched (invalid for none): peers raise the same
	// recognition for the sender's user.
	void NotifyVoice(const FString& Sentence, const FVornicGUID& Command);
	void ApplyVoice(const TSharedRef<FJsonObject>& Ev, int32 SenderPeerId);
	// A video material was switched on or off; peers play or stop it (toggle without "on").
	void NotifyVideoToggle(const FVornicGUID& Material, bool bOn);
	void ApplyVideo(const TSharedRef<FJsonObject>& Ev);
	// Environment edits of the scene UI's environment tool ("env": op, key, v).
	void NotifyEnvToggle(FName Key, bool bOn);
	void NotifyEnvValue(FName Key, float Value);
	void NotifyEnvBackground(int32 Chip);
	void NotifyEnvColor(FName Key, const FLinearColor& Color);
	// Runs a received edit through this machine's environment tool, as a local edit would run; false
	// while there is no environment tool to run it (the edit waits in PendingEnvEdits).
	bool ApplyEnvEdit(const TSharedRef<FJsonObject>& Ev);
	// A peer's "env": kept as the latest of its op and key, then run (or kept for a later tick).
	void ApplyEnv(const TSharedRef<FJsonObject>& Ev);
	// Keeps an edit as the latest of its op and key (compared without case), newest last.
	void NoteEnv(const TSharedPtr<FJsonObject>& Edit);
	// The environment notifications note and send while the session is active and no remote edit
	// is being applied, whether or not the relay is there.
	bool CanNoteEnv() const;
	// The snapshot's "env" rows [op, key, v] and their reader.
	TArray<TSharedPtr<FJsonValue>> EnvRows() const;
	void ApplyEnvRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Runs the waiting edits once the environment tool exists (from the tick).
	void ApplyPendingEnvEdits();
	TArray<TSharedPtr<FJsonObject>> EnvNotes;
	TArray<TSharedPtr<FJsonObject>> PendingEnvEdits;
	// Material edits of the scene UI's material tool ("mat": guid, op "type" / "value" / "color").
	void NotifyMaterialType(class AVornicMaterial* Material, EVornicMaterialType Type);
	void NotifyMaterialValue(class AVornicMaterial* Material, FName Key, float Value);
	void NotifyMaterialColor(class AVornicMaterial* Material, const FLinearColor& Color, int32 Slot);
	// Runs a received material edit as the material's own change on this machine (noted first).
	void ApplyMaterial(const TSharedRef<FJsonObject>& Ev);
	// The latest material edit of each material, op, key and slot, oldest first: the snapshot's
	// "mats" rows for machines that join later.
	TArray<TSharedPtr<FJsonObject>> MatNotes;
	void NoteMat(const TSharedPtr<FJsonObject>& Edit);
	TArray<TSharedPtr<FJsonValue>> MatRows() const;
	void ApplyMatRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip = nullptr);
	// A hand part of the local user began or ended touching a node, or another hand part.
	void NotifyHandOverlap(AVornicTransformNode* Node, uint64 Part, bool bOn);
	void NotifyHandsOverlap(uint64 Part, uint64 Other, bool bOn);
	void ApplyHand(const TSharedRef<FJsonObject>& Ev, int32 From);
	// The attributes of a user changed here (the local user's or a peer's stand-in): the room gets the
	// whole set under that user's peer id.
	void NotifyUserAttributes(AVornicController* Controller);
	// Every attribute change of a controller reaches the room from connect to shutdown.
	void BindUserAttributes();
	void ApplyUserAttribute(const TSharedRef<FJsonObject>& Ev);
	// The local move gizmo took another node (null: let go): peers count it as held by this user.
	void NotifySceneBuildTarget(AVornicTransformNode* Node);
	void ApplySceneBuildTarget(const TSharedRef<FJsonObject>& Ev, int32 From);
	// The peer's scene-building hold moves to the node (none for an empty id).
	void TakeSceneBuildHold(int32 PeerId, const FString& Guid);
	// The node a peer moves with its scene-building gizmo (its scene-building hold), or null.
	AVornicTransformNode* GetPeerSceneBuildTarget(int32 PeerId) const;
	// A peer took Node: this user's scene-building gizmo lets go of it (or of the node below it that
	// it moves), and the release reaches the room.
	void YieldSceneBuildTo(AVornicTransformNode* Node);
	// The local gizmo lets go when it moves Node or a node below it; true when it did.
	bool ReleaseLocalSceneBuild(const AVornicTransformNode* Node);
	TSet<FString> SceneBuildMoving;
	// The local user's mixed-reality alignment is done: marked, told to the room, all users checked.
	void NotifyMRSynced();
	void ApplyMRSync(int32 From);
	bool IsPeerMRSynced(int32 PeerId) const
	{
		const FPeer* Found = Peers.Find(PeerId);
		return Found && Found->bMRSynced;
	}

	// Room-made nodes and catalog placements ------------------------------------------------------
	TArray<FMadeNode> MadeNodes;
	// Fills the record's born parents from the copied nodes of its pairs.
	void NoteBornParents(FMadeNode& Made) const;
	// A logic copy's fields of its made row: "ids", "attrs" of the copied nodes that live, "inst",
	// and "mv" for a location animation of the copy that is still running.
	void AddLogicCopyFields(const FMadeNode& Made, const AVornicTransformNode* Node, FJsonObject& Row) const;
	// Builds the logic copies of "made" rows ("k" "logic") under the GUIDs the rows name, quietly;
	// then places them (a copy may go under another copy of the same rows) and announces them.
	void ApplyLogicCopies(const TArray<TSharedPtr<FJsonValue>>& Rows);
	AVornicTransformNode* ApplyLogicCopy(const TSharedRef<FJsonObject>& Row);
	// True while the node of that room GUID is still to be built from the made queue.
	bool IsMadeUnbuilt(const FString& Id) const;
	// Writer and attribute rows of nodes still to be built, applied once they are (FlushParked).
	TMap<FString, TSharedPtr<FJsonValue>> ParkedWriterRows;
	TMap<FString, TSharedPtr<FJsonValue>> ParkedAttrRows;
	// Room transforms whose room parent is still to be built, by node room GUID (the newest per node).
	TMap<FString, TSharedPtr<FJsonObject>> ParkedXf;
	void FlushParked();
	// Registers a node made at run time under its room GUID, so that FindNode knows it.
	void RegisterRuntimeNode(AVornicTransformNode* Node, const FString& Guid);
	// Registers a catalog model, and the nodes and sequences of its package under their part GUIDs,
	// then applies the snapshot rows that waited for them.
	void RegisterCatalogModel(AVornicTransformNode* Model, const FString& Guid);
	// The room GUID of a part (node or sequence) of a catalog model: derived from the model's GUID and
	// the part's entity GUID, the same on every machine; empty when the model GUID is not a GUID or
	// the part's GUID is zero.
	static FString PartGuid(const FString& ModelGuid, const FVornicGUID& Part);
	// The main package's material of that room GUID, or null.
	class AVornicMaterial* FindMaterial(const FString& Guid) const;
	// The nearest node, the node itself included, that is a room-made model; null when none.
	AVornicTransformNode* RoomModelOf(AVornicTransformNode* Node) const;
	// Before a scene state is applied: the local user lets go of the held nodes and the scene-build
	// target whose room model the test takes.
	void ReleaseRoomModels(TFunctionRef<bool(AVornicTransformNode*)> Takes);
	// The node's transform as the room's record: "par" (the room parent, empty for the main
	// document), "p", "r" (a quaternion, "rq" 1) and "s" in document space relative to that parent.
	// Nothing for a node without a base component or anchored on this machine.
	void CaptureXf(const AVornicTransformNode* Node, FJsonObject& Ev) const;
	// The engine world transform a record asks for the node; false for a record without a usable
	// position or reference. Numbers that are not finite or out of range make the record unusable.
	// With OutLocal, a record relative to a mirrored reference (or with a mirroring scale) of a node
	// hung straight on that reference also gives the local transform, which a world transform cannot
	// carry exactly.
	bool ResolveXf(const FJsonObject& Xf, const AVornicTransformNode* Node, FTransform& OutWorld, TOptional<FTransform>* OutLocal = nullptr) const;
	// Applies a record of the room ("guid" and the transform fields) to its node: a final one at
	// once, any other as the node's glide target. Nodes this machine moves itself are left alone; a
	// record for a model still being imported waits for its import.
	void ApplyXf(const TSharedPtr<FJsonObject>& Xf, bool bFinal);
	// A final room transform that also moves its node under the parent its "par" names (under the
	// node's pseudo parent for an empty one) before applying it. 0 applied, 1 reparented and applied,
	// 2 parked in ParkedXf because that parent is still to be built.
	uint8 ApplyRoomXf(const TSharedRef<FJsonObject>& Xf);
	// Moves every gliding node one step towards its target; arrived ones snap onto it, stale ones
	// (no new target for 1 s) stop where they are.
	void InterpolateTransforms(float DeltaSeconds);
	const TMap<FString, FXfGlide>& GetGlides() const { return Glides; }

	// Pose and motion streams ----------------------------------------------------------------------
	// The relay socket's raw-text hook, with the frame as its intake read it (off the game thread): a
	// "pose" from a peer is kept as that peer's newest, to be applied by the engine frame; true when
	// the frame was taken. A frame longer than any pose is not (it goes the way of every other).
	bool TakeRawPose(const FVornicRelayFrame& Frame);
	// The same for the frame the session's relay socket hands over now (its raw-text hook).
	bool TakeHandedPose();
	static constexpr int32 MaxRawPoseChars = 64 * 1024;
	// Applies each peer's newest kept pose (at most one per peer per frame), as it was read.
	void ApplyLatestPoses();
	// Applies one peer's pose to its avatar and stand-in controller.
	void HandlePose(const TSharedRef<FJsonObject>& Msg);
	// The own pose: at most every 0.08 s, on change or after 1.5 s.
	void StreamPose(double Now);
	// Held nodes and hand-driven sequences, every 0.05 s.
	void StreamCarries(double Now);
	// Sends a sequence's current frame under its room GUID ("seq"); nothing for an empty GUID.
	void SendSequenceFrame(const FString& Guid, const class AVornicAnimationSequence& Sequence);
	// The boxes of catalog items being placed here, every 0.1 s.
	void StreamPlaceholders(double Now);
	// Claims knocked bodies, then reports the rest poses of the bodies this machine set moving.
	void SendRestPoses(double Now);
	void ClaimKnocked(double Now);
	// This user let go of a node (or a peer left holding it): its rest pose is reported from here.
	void NoteThrow(const FString& Guid, double Now);
	void CollectMoving(TSet<FString>& Out) const;
	// The host's video rows ("vsync") on change, or every second while one plays.
	void StreamVideos(double Now);
	TArray<TSharedPtr<FJsonValue>> VideoRows() const;
	// Aligns the local videos with the host's rows; videos it does not name are paused.
	void ApplyVideoSync(const TSharedRef<FJsonObject>& Ev, double ReceivedAt);
	// A leaving peer's held nodes land on their last targets.
	void LandLeaversGlides(int32 PeerId);
	// The room name of a sequence, the sequence a node moves along when grabbed, and a sequence by
	// its room name.
	FString SequenceGuid(const class AVornicAnimationSequence* Sequence) const;
	class AVornicAnimationSequence* GrabSequenceOf(const AVornicTransformNode* Node) const;
	class AVornicAnimationSequence* FindSequence(const FString& Guid) const;
	// A peer's sequence frame ("seq"): the sequence stops and goes to that frame. A frame of a run
	// older than this machine's latest (RunNumber -1: a frame of no particular run), of a sequence a
	// newer one on the same nodes took over, or the echo of a stop this machine announced itself,
	// changes nothing.
	void ApplySeq(const FString& Guid, double Frame, int32 RunNumber, int32 Sender);
	// A sequence stopped here: its frame and run number go to the room.
	void NotifySequenceStopped(class AVornicAnimationSequence* Sequence);
	// The run number of the last stop of each sequence (by room name) that this machine announced.
	TMap<FString, int32> SequenceStops;

	TMap<int32, TSharedPtr<FJsonObject>> LatestPoses;
	// Kept poses a newer one of the same peer replaced, let go with the frame's applied ones.
	TArray<TSharedRef<FJsonObject>> PosesToLetGo;
	double LastPoseSentAt = 0.0;
	FVector LastPosePosition = FVector(3.402823466e38f);
	FRotator LastPoseRotation = FRotator::ZeroRotator;
	FString LastPoseSignature;
	double LastCarriesAt = 0.0;
	double LastPlaceholdersAt = 0.0;
	double LastVideoCheckAt = 0.0;
	double LastVideoSentAt = 0.0;
	FString LastVideoSignature;
	bool bLastVideoRowsNonEmpty = false;
	TMap<FString, FSettling> Settling;
	TSet<FString> MovingBeforeThrow;
	double KnockWindowEnd = 0.0;
	double KnockClaimsBlockedUntil = 0.0;
	double LastKnockScanAt = 0.0;
	// Room GUIDs of the nodes this user holds by a grab or with a hand, and the sequences a hand drives.
	TSet<FString> LocalHolds;
	TSet<FString> HandHolds;
	TMap<FString, TWeakObjectPtr<class AVornicAnimationSequence>> HandSequences;
	// Nodes held by peers, and physics bodies suspended because a peer holds them (room GUIDs).
	TMap<FString, FRemoteHold> RemoteHolds;
	TSet<FString> RemoteSuspended;
	// The streams of one frame, in order: poses in, own pose out, carries, placeholders, rest poses,
	// videos, glides.
	void RunStreams(float DeltaSeconds);
	// Forgets kept poses and settling bodies (the room emptied or the session stopped).
	void ForgetMotion();
	// A machine that enters a room with Count peers steps aside from the shared spawn spot: 150 cm
	// per ring of eight (right, left, ahead, behind, then the diagonals); once per world.
	void SpawnApart(int32 Count);
	// "{0} joined the room" or "{0} left the room" as a toast of the scene UI, when there is one.
	void ShowPresenceToast(bool bJoined, const FString& Name) const;
	// A toast of the scene UI, when there is one.
	void ShowRoomToast(const FString& Text) const;
	// A peer's "uid": the account id it names, which its stand-in's player state shows.
	void ApplyPeerUid(const TSharedRef<FJsonObject>& Ev, int32 From);
	int64 HostUid = -1;
	// The host person's voice identity, used when its account id is not known.
	FString HostVoiceIdentity;
	// Whether a peer is the host person: by account id when both are known, else by voice identity
	// (ignoring case).
	bool IsHostPerson(const FVornicRelayPeer& Peer) const;
	static bool IsHostPersonOf(const FVornicRelayPeer& Peer, int64 InHostUid, const FString& InHostVoice);
	// Whether a peer may be the host, for the table's and a welcome's places kept for the host
	// beyond the lobby's many: one the relay lists under the host's account on the ticket (known
	// before any announcement, so that a host coming after a crowd, or back, is listed; a peer that
	// only names the host person's voice identity or an account the relay did not check takes none).
	// bVouches: whether the relay vouches for its peers.
	bool MayBeHost(const FVornicRelayPeer& Peer) const;
	static bool MayBeHostOf(const FVornicRelayPeer& Peer, bool bVouches, int64 InHostAccount);
	// Writes the host mark into the stand-ins' player states (only the host's stand-in has it, and on
	// the host none) and lets user queries see it.
	void RefreshSessionHost();
	// Re-applies the room's permissions to the scene UI's actions.
	void RefreshSceneUI() const;
	// After a peer's glow, grabbable or visibility change: the search panel's action buttons show the
	// selected nodes' states again.
	void RefreshSearchButtons() const;
	// Room events that arrived while this machine waited for its snapshot, replayed in order when
	// the snapshot is in (or the wait ends): at most MaxHeldForSnapshotChars of their texts together
	// (the setting of that name of the relay's limits), shed fairly by sender past it; the first
	// loss of a wait is said to the user. Held frames stay in the relay's compact form (a few bytes
	// per character) until they are applied: the relay socket's intake makes every other frame whole
	// before the game thread gets it, and these only while no hold is under way (SetHoldInbound).
	// When the wait ends, what is held applies in order, each event held compact made whole on a
	// worker first, one at a time, the hold going on meanwhile (bHoldEnding): the game thread makes
	// no frame. HeldApplied counts what applied so far; bHeldMadeApart says that the first event held
	// was made on the worker (its model is let go with the heap's free pages given back).
	bool bHoldInbound = false;
	bool bHoldEnding = false;
	bool bMakingHeld = false;
	bool bHeldMadeApart = false;
	int32 HeldApplied = 0;
	FVornicHeldEvents HeldInbound;
	static constexpr int64 MaxHeldForSnapshotChars = 8ll * 1024 * 1024;
	void SetHoldInbound(bool bHold);
	// Any thread: whether a relay message, by its top level, is a room event that waits for the
	// snapshot while a hold is under way.
	static bool MayHoldForSnapshot(const FJsonObject& Message);
	// Any thread: whether a relay message, by its top level, is of a type (and, for a room event, a
	// kind) the session handles, so that it reads more of it.
	static bool HandlesKindOf(const FJsonObject& Message);
	// Any thread: whether a relay message, by its top level, stands alone (a pose: it moves its
	// sender's avatar and nothing else), so that its intake may hand it over before other peers'
	// frames that are still read or made.
	static bool StandsAlone(const FJsonObject& Message);
	void HoldForSnapshot(const TSharedRef<FJsonObject>& Ev, int32 From);
	void DrainHeld();
	void ApplyHeld(TArray<TSharedRef<FJsonObject>>&& Held, bool bGiveBack);
	bool bSpawnedApart = false;
	// Room GUIDs of nodes whose transform the room changed (moved here by scene building, placed
	// from the catalog, or arrived from a peer).
	TSet<FString> MovedNodes;
	// The catalog item picked last in the catalog panel.
	void NotifyCatalogPicked(const FString& Url, const FString& Name);
	// The placement actor of a catalog item announces its waiting box, its progress, its built model
	// and its end.
	void NotifyCatalogWait(class AVornicPlacementActor* Placement);
	void NotifyCatalogProgress(class AVornicPlacementActor* Placement, float Fraction);
	void NotifyCatalogSpawned(class AVornicPlacementActor* Placement, AVornicTransformNode* Model);
	void NotifyCatalogEnded(class AVornicPlacementActor* Placement);
	const TArray<FLocalWait>& GetLocalWaits() const { return LocalWaits; }
	// Another machine's placement: its waiting cube appears, moves, fills and goes; its model is
	// downloaded and read here and joins the scene under the same room GUID.
	void ApplyWait(const TSharedRef<FJsonObject>& Ev);
	void ApplyWaitMove(const TSharedRef<FJsonObject>& Ev);
	void ApplyWaitProgress(const TSharedRef<FJsonObject>& Ev);
	void DropWait(const FString& Id);
	void ApplyCatalogSpawn(const TSharedRef<FJsonObject>& Ev);
	// Whether a room model's address may be downloaded here: https on the content service's origin or
	// on the origin of one of the scene's catalogs.
	bool IsRoomImportAddress(const FString& Url) const;
	bool StartRemoteImport(const FString& Url, const FString& Guid, const FString& Wait, const FString& Name, const TSharedPtr<FJsonObject>& Ev, bool bHidden);
	void FinishRemoteImport(const FString& Guid, bool bSucceeded);
	class AVornicCollabWaitCube* FindWaitCube(const FString& Id) const;
	int32 NumWaitCubes() const { return RemoteWaits.Num(); }
	bool IsImporting(const FString& Guid) const { return RemoteImports.Contains(Guid.ToLower()); }
	// The snapshot row of a room-made catalog model ("k" "cat", "guid", "url", "name", "xf", "on");
	// null when its node is gone or it is not a catalog model.
	TSharedPtr<FJsonObject> MadeRow(const FMadeNode& Made) const;
	// A late joiner builds the snapshot's catalog models one import at a time.
	void ProcessMadeQueue();
	int32 NumQueuedMade() const { return MadeQueue.Num(); }
	class AVornicDocumentNode* GetImportDocument(const FString& Guid) const;

	// The relay link -------------------------------------------------------------------------------
	void SetRelayLink(TSharedPtr<IVornicRelayLink> InLink) { Link = MoveTemp(InLink); RelaySocket.Reset(); }
	// Connects the session to the room's relay at the URL: a relay socket labelled "scene" that never
	// gives up (delays capped at 5 s), whose messages reach HandleMessage.
	void ConnectRelay(const FString& Url);
	bool IsSocketOpen() const { return Link.IsValid() && Link->IsOpen(); }
	// The relay socket the session made itself (null on a link given to it).
	const TSharedPtr<class FVornicRelaySocket, ESPMode::ThreadSafe>& GetRelaySocket() const { return RelaySocket; }
	// Stamps and sends one relay message (the launch tag when there is one).
	void Send(const TSharedRef<FJsonObject>& Message);
	// Sends an event of a kind to the room: nothing while room input is being applied; kept in the
	// outbox while the relay is away (kinds that must not wait are dropped then).
	void SendEv(const FString& Kind, const TSharedRef<FJsonObject>& Ev);
	// Sends the events kept while the relay was away, oldest first.
	void FlushOutbox();
	int32 NumOutboxEvents() const { return Outbox.Num(); }
	const TArray<FQueuedEv>& GetOutbox() const { return Outbox; }
	bool HasOutboxOverflowed() const { return bOutboxOverflowed; }
	bool IsOutboxActive() const { return bOutboxActive; }
	// Empties the outbox and stops keeping events. With a reason (it overflowed, went stale, the
	// connection was given up, the snapshot was refused), edits that are lost by it are counted in a
	// log line and a notice tells the user.
	void DropOutbox(const TCHAR* Why = nullptr);
	// Edits lost with dropped outboxes so far.
	int32 NumEditsLost = 0;
	// Every message from the relay: "welcome", "ev" and "leave" (other types are ignored).
	void HandleMessage(const TSharedRef<FJsonObject>& Message);
	// "ev" and "pose" of another launch of this scene (or of another scene) are not this session's;
	// a host's announcement always is, so that a machine elsewhere can find the host's scene.
	bool FromThisLaunch(const TSharedRef<FJsonObject>& Message) const;
	// The relay welcomed this machine: its peer id, the room clock's hooks, the host's announcement
	// and the results made while the session could not send.
	void HandleWelcome(const TSharedRef<FJsonObject>& Message);
	// An event from the room (or from the clock in room order).
	void HandleEv(const TSharedRef<FJsonObject>& Ev);
	// The relay refuses this machine: the socket is closed for good and the user leaves the scene.
	void HandleDenied(const TSharedRef<FJsonObject>& Message);
	// A machine left the room; when it was the host, this machine leaves the scene too.
	void HandleLeave(const TSharedRef<FJsonObject>& Message);
	// This machine leaves the room: marked left, the connection notice cleared, the collaboration
	// manager told that the scene ended for the reason (a user's own leave leaves the lobby too).
	void LeaveSession(EVornicCollabEndReason Reason = EVornicCollabEndReason::Left);
	// The host ends the session for everybody ("end" to the room, then left).
	void EndSessionForAll(EVornicCollabEndReason Reason = EVornicCollabEndReason::Ended);
	// The lobby's side of a session's end: the room told ("end" with "out-of-time" or "ended")
	// unless the session has ended; the scene left because the lobby ended the session; whether a
	// newer launch replaced this session's ticket; leaving after the user was away too long.
	void AnnounceEnd(EVornicCollabEndReason Reason);
	void HandleEndedInLobby();
	bool IsOutrunByNewerLaunch() const;
	void LeaveAfterAway();
	// The host sets and sends the room's permissions; nothing on other machines.
	void SetPermission(bool bInteract, bool bMic);
	bool IsLeft() const { return bLeft; }
	// The GUID text under which the node is known in the room.
	FString NodeGuid(const AVornicTransformNode* Node) const;
	// Applies the media cue rows of a forwarded batch: sounds, videos and sound files.
	void ApplyCueRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Sends the changes of forwardable chains noted since the last batch, one "fx" per lineage.
	void FlushForward();
	int32 HostPeerId = -1;
	// What the room's relay proves of its peers' accounts.
	FVornicRelayAccounts RelayAccounts;
	// Whether the peer is the room's host as far as this machine knows: the relay's sender of a
	// host-only event must be this peer.
	bool IsRoomHostPeer(int32 PeerId) const;
	// Whether a "host" announcement from the peer is taken: from the known host again; never from a
	// second peer while the known host is listed; else only from the peer the relay answers for
	// under the ticket's host account (RelayAccounts); with no host account on the ticket, or while
	// the host cannot be told apart, from none.
	bool AcceptsHostClaim(int32 PeerId) const;
	// On a relay that lists peers as they say, two live peers under the ticket's host account cannot
	// be told apart: neither is the host (HostPeerId -1) until one of them has left. The host known
	// before, and the last announcement each of them made meanwhile, are kept for then.
	bool bHostInDoubt = false;
	// At a welcome: nobody is the host until found among the welcomed peers (IsHostPerson,
	// AcceptsHostClaim) or announced.
	void RecogniseHostAfresh();
	int32 HostBeforeDoubt = -1;
	TMap<int32, TSharedRef<FJsonObject>> DoubtedHostClaims;
	// Judges again, after the peer table changed, whether the host can be told apart: a doubt begins
	// (the host is forgotten) or ends (the one peer left under the host's account is the host, by its
	// last announcement or as the host it was); the notice follows.
	void CheckHostDoubt();
	// Keeps a refused "host" announcement of a peer under the host's account while in doubt.
	void KeepDoubtedHostClaim(const TSharedRef<FJsonObject>& Ev, int32 From);
	// A welcome keeps only so many peers, and places kept for the host may go to peers that only name
	// its account: the host's announcement carries its own record ("peer"), read as the relay would
	// have listed it (FVornicRelayAccounts::ReadOwnRecord), and a sender this machine does not list
	// that may be the host (MayBeHost) is listed from it while the table has room. The host announces
	// itself again at a leave while the room may be larger than a newcomer's table (the leaver was
	// not listed here, or the table held the lobby's many), when a place may have freed.
	void ListHostFromOwnRecord(const TSharedRef<FJsonObject>& Ev, int32 From);
	bool MayHaveBeenLeftOut(bool bLeaverWasListed) const;
	// Whether this guest is to be told that the host cannot be reached: its ticket names no host
	// account, or the host cannot be told apart.
	bool IsHostUnreachable() const;
	// Shows that notice as the connection notice while it holds; takes it away once it no longer does.
	void RefreshHostNotice();
	// Whether a room result may come from the peer: a peer's own results (the key names it after
	// its kind) come from that peer, or from the host once that peer has gone; all others come from
	// the host.
	bool IsResultFromOwner(const FString& Key, int32 PeerId) const;
	// One log line per kind and sender for events refused for their sender.
	void NoteRefusedSender(const FString& Kind, int32 PeerId);
	FVornicRefusedSenders RefusedSenders;
	// The caps of the tables peers fill, and their refusals.
	static constexpr int32 MaxSpeechesInFlight = 16;
	static constexpr int32 MaxMatNotes = 4096;
	static constexpr int32 MaxEnvNotes = 1024;
	static constexpr int32 MaxPendingEnvEdits = 1024;
	static constexpr int32 MaxWaitCubes = 256;
	static constexpr int32 MaxRoomStrokes = 4096;
	static constexpr int32 MaxRoomRulers = 1024;
	FVornicPeerTableCaps TableCaps;
	// Peers' display names longer than the lobby's cap, said once per sender.
	FVornicTextCuts PeerNameCuts;

	// The relay's message types and the room's event kinds, one row each, and their facts.
	using FRelayKind = TVornicRelayKind<UVornicCollabSceneSession>;
	// The row of a message type (bMessage) or an event kind, compared ignoring case; null for none.
	static const FRelayKind* FindRelayKind(const FString& Name, bool bMessage);
	// The ordered inputs, and the kinds that may wait in the outbox (a transform only when final).
	static bool IsOrderedInput(const FString& Kind);
	static bool IsQueueable(const FString& Kind, const FJsonObject& Ev);
	// Whether the relay's sender may send a message or event of the row's kind.
	bool AcceptsSender(const FRelayKind& Row, const FJsonObject& Message, int32 From) const;
	// The relay peer id whose input is being applied (-1 when none).
	int32 CurrentInputPeer = -1;
	// Guests may interact with the scene (off until Connect reads the game state's setting) and
	// use their microphones.
	bool bPermInteract = false;
	bool bPermMic = true;
	// Why this machine's scene session ended (its leave, the host's end, a refusal).
	EVornicCollabEndReason EndReason = EVornicCollabEndReason::Ended;
	// Nesting depth of applying room input: nothing is sent while it is above 0.
	int32 RemoteApplyDepth = 0;
	FString LaunchTag;
	// The room's chains up to this lineage started before the last snapshot the host gave (host);
	// before this machine joined (a joiner): only those are forwarded as batches.
	int32 SnapshotLineage = 0;
	int32 JoinLineage = 0;

	bool bActive = false;
	bool bPendingRoomConnection = false;
	// True without a collaboration manager or a launch ticket (the viewer is used alone), else the
	// ticket's host flag: a guest whose scene has not connected yet is already a guest.
	static bool IsRoomHostOrSolo(const UObject* WorldContext);
	bool bIsRoomHost = false;
	// True inside a relay collaboration: an active scene session exists or the collaboration
	// manager holds a launch ticket (the scene is loading for a room).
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
	// On the host, once its peer id is known: "host" with the clock features it uses, the room's
	// permissions and its selected languages ("lang") go to the room.
	void AnnounceHost();
	// The host's languages reach a guest: the voice-command language is taken (once its voice model is
	// made available), the written one only when this machine has none yet. Only the current host's
	// "lang" counts.
	void ApplyLanguage(const TSharedRef<FJsonObject>& Ev, int32 From);
	// The voice-command language a "lang" asked for while its voice model is being made available.
	FString PendingVoiceLanguage;
	// A recognition made on a peer, raised on the local game state's recognition events; a
	// command identity that is not valid raises only the word.
	void ApplyVoice(const FString& RecognizedWord, const FVornicGUID& Command, AVornicController* User);
	// A peer joined the room's scene: the game mode's user-joined event fires with it.
	void NotifyUserJoined(AVornicController* Controller);
	FVornicOnHostAnnounced OnHostAnnounced;
	// The results sent to the room, by key.
	FVornicOnOwedResultSettled OnOwedResultSettled;

private:
	// How many snapshots the host gave each peer during this connection.
	TMap<int32, uint8> SnapshotGivenTo;
	TMap<FString, UVornicRoomClock::FLogicPoint> LastRoomMove;
	// Room GUID (lower case) of nodes made at run time.
	TMap<FString, TWeakObjectPtr<AVornicTransformNode>> RuntimeNodes;
	// Sequences of catalog models under their part GUIDs, and back.
	TMap<FString, TWeakObjectPtr<class AVornicAnimationSequence>> RuntimeSequences;
	TMap<TWeakObjectPtr<const class AVornicAnimationSequence>, FString> RuntimeSequenceGuids;
	TMap<TWeakObjectPtr<const AVornicTransformNode>, FString> RuntimeNodeGuids;
	TArray<FLocalWait> LocalWaits;
	FString PickedCatalogUrl;
	FString PickedCatalogName;
	TMap<FString, FRemoteImport> RemoteImports;
	// The import document's events, each with the import's key.
	void HandleRemoteImportRequest(TSharedPtr<FVRPackageCache> Cache, int32 State, const FString& Key);
	void HandleRemoteImportRead(const FVornicReaderEventData& Data, const FString& Key);
	void HandleRemoteImportFailed(const FVornicReadOperation* Operation, const FString& Key);
	TArray<TSharedPtr<FJsonObject>> MadeQueue;
	FString PendingMadeGuid;
	TMap<FString, FXfGlide> Glides;
	double LastSceneBuildXfAt = 0.0;
	// Above 0 while a received transform is being set on a node.
	int32 RoomXfDepth = 0;
	// ApplyXf once the record's node (null when not here) and its normalised room GUID are known.
	void ApplyXfTo(AVornicTransformNode* Node, const FString& Guid, const TSharedPtr<FJsonObject>& Xf, bool bFinal);
	// The transform fields of a record ("p", "r", "rq", "par", "s"), read from a record object, a
	// row's cells or a frame's text.
	using FXfFields = FVornicXfFields;
	static FXfFields XfFieldsOf(const FJsonObject& Xf);
	bool ResolveXfFields(const FXfFields& Xf, const AVornicTransformNode* Node, FTransform& OutWorld, TOptional<FTransform>* OutLocal = nullptr) const;
	// The parent change a room transform asks of its live node: 0 none, 1 done, 2 the parent is still
	// to be built (nothing changed).
	uint8 ReparentForRoomXf(AVornicTransformNode* Node, const FString& Guid, const FXfFields& Xf);
	// True when this machine moves the node itself (anchored here, held by this user, or moved by its
	// scene building): the room's transforms leave it alone.
	bool MovesItselfHere(const AVornicTransformNode* Node, const FString& Guid) const;
	// Applies the fields to a live node (not a model being imported). From: the peer whose record it
	// is (the host for its snapshot's and forwards' rows); a record whose world scale lies past the
	// world's bounds is refused, said once for that peer.
	void ApplyXfFields(AVornicTransformNode* Node, const FString& Guid, const FXfFields& Xf, bool bFinal, int32 From);
	FSaidOnce PastWorldSenders{MaxUnresolvedIds};
	FLocalWait* FindLocalWait(const class AVornicPlacementActor* Placement);
	// Applies a notice of the scene or its people; false for other kinds.
	// A row's handler in its apply scope: nothing it causes is sent, and a peer's input runs as that
	// peer's logic.
	void ApplyInScope(const FRelayKind& Row, const TSharedRef<FJsonObject>& Ev, int32 From);
	// Runs the action in the host's order (queued in the clock's inbox on a follower, skipped when the
	// session has gone); without a clock at once when bWithoutClock, else not at all.
	void InRoomOrder(TFunction<void(UVornicCollabSceneSession&)> Action, bool bWithoutClock, bool bRaiseDepth);
	// Handlers of the kinds that have no applier of their own.
	void ApplyXfEv(const TSharedRef<FJsonObject>& Ev);
	void ApplyUserZone(const TSharedRef<FJsonObject>& Ev, int32 From);
	// An accepted "host": its peer is the host, the host person remembered, its capabilities taken,
	// and a snapshot asked of it when this machine waited for a host.
	void ApplyHostClaim(const TSharedRef<FJsonObject>& Ev, int32 From);
	// A newer launch replaced this session's: it is marked left and stays, without touching the newer
	// launch; false when there is none.
	bool LeaveReplacedLaunch();
	void GiveUpSnapshotAfter(float Seconds, bool bForHost);
	FDelegateHandle UserAttributesHandle;
	// Destroys the waiting cubes and forgets the placements and imports (the session ends).
	void ForgetCatalog();
	FInputScope InputScope;
	int32 NextInputNumber = 0;
	TSet<int32> RanInputs;
	// An event waiting for the end of the frame (Input: its local input number) or behind the own
	// input (Input -1), with the room clock's tick generation when it was made.
	struct FPendingInputEv
	{
		FString Kind;
		TSharedRef<FJsonObject> Ev;
		int32 Input = 0;
		uint64 TickGeneration = 0;
	};
	TArray<FPendingInputEv> LocalInputEvs;
	// Ordered events raised while the own input of this frame is open: they leave after its events.
	TArray<FPendingInputEv> HeldBehindOwnInput;
	// Set while pending input events are sent, so that SendEv does not hold them again.
	bool bFlushingInputEvs = false;
	// While set, the tick generation reported for own inputs instead of the clock's current one.
	TOptional<uint64> InputTickOverride;
	uint64 InputTickGeneration() const;
	void SendPendingInputEvs(TArray<FPendingInputEv>&& Pending, bool bMarkRan);
	// What the host raised while its clock ran a stretch, sent once the stretch's frames are out.
	TArray<TPair<FString, TSharedRef<FJsonObject>>> StretchDeferredEvs;
	void ReleaseStretchDeferredEvs();
	// Set while a host clock frame hands an input back in room order.
	bool bInRoomOrder = false;
	bool OpenRemoteInput(const TSharedRef<FJsonObject>& Ev);
	void StampLocalInput(FJsonObject& Ev);
	void SendLocalInputAtFrameEnd(const FString& Kind, const TSharedRef<FJsonObject>& Ev);
	// Applies a peer's input event of a kind that a machine acts on (tap, key, grip, hover).
	void HandleJoin(const TSharedRef<FJsonObject>& Message);

	static UVornicCollabSceneSession* FindForWorld(const UObject* Context, bool bAcceptPending);
	// The session setting a room transform right now (only for that call's duration): the node's
	// own report of the move finds it without a search.
	static UVornicCollabSceneSession* SettingRoomXf;
	void TouchForward(const UObject* Object, const TCHAR* Kind, const FString& Key);
	void Report(const TCHAR* Kind, AVornicTransformNode* Node, bool bValue);
	void NoteHold(TSet<FString>& Holds, AVornicTransformNode* Node, bool bOn);

	// The scene started: a session with a launch ticket connects.
	void HandleSceneStarted();
	AVornicViewerGameState* FindGameState() const;

	TWeakObjectPtr<AVornicViewerGameState> BoundGameState;
	FDelegateHandle SceneStartedHandle;
	// The package this world runs (the content manager's at begin play).
	FString RunningPackageGuid;
	bool bSceneStarted = false;
	// The room results this machine keeps track of.
	FVornicRoomResults Results;
	TArray<FVornicCollabNodeReport> NodeReports;
	void Note(const TCHAR* Kind, const FString& Key, UObject* Object, bool bValue);
	TArray<FVornicCollabLogicNote> LogicNotes;
	static constexpr int32 MaxLogicNotes = 16384;
	TSet<FString> MovedKeys;
	TArray<TWeakObjectPtr<class UEventsVariable>> VariableReports;
	int32 InputsRan = 0;
	TMap<FString, FTimerHandle> GlowTimers;
	TMap<FString, FString> ChangedActions;
	TSharedPtr<IVornicRelayLink> Link;
	// The relay socket behind Link when the session made it itself.
	TSharedPtr<class FVornicRelaySocket, ESPMode::ThreadSafe> RelaySocket;
	TArray<FQueuedEv> Outbox;
	// A welcomed guest lost its connection and keeps its events until it is back; a full outbox is
	// dropped whole at the next flush.
	bool bOutboxActive = false;
	bool bOutboxOverflowed = false;
	// Events the full outbox refused since it was activated.
	int32 NumOutboxRefused = 0;
	bool bLeft = false;
	FTimerHandle ForwardTimer;
	// The current lineage when logic of this machine's chains is to be forwarded to late joiners.
	TOptional<int32> ForwardableLineage() const;
	void QueueForward();
	// Sends a result to the room or keeps it until the next welcome.
	void SendOrKeepResult(const TSharedRef<FJsonObject>& Result);
	void AttachClock();
	void ApplyPermission(const FJsonObject& Ev);
	void ApplyEnd(const FJsonObject& Ev);
	// Leaves the scene after the room ended (the host left or ended it): left, the learning-record
	// client shut down and back to the main menu.
	void LeaveEndedScene(EVornicCollabEndReason Reason);

	// Forward batches --------------------------------------------------------------------------------
	// (Managers/VornicCollabSceneSessionForward.cpp) The host notes what each chain begun before a
	// late joiner's snapshot changes and sends it as "fx" batches; the joiner applies a batch only for
	// a chain that began before it joined, as it never ran that chain's earlier steps.
public:
	// One chain's changes not sent yet: the touched keys of each row family (in the order they were
	// first touched), the touched room variables and the cue rows.
	struct FForwardBatch
	{
		TArray<TPair<FString, TArray<FString>>> TouchedKeys;
		TMap<FString, TWeakObjectPtr<class UEventsVariable>> Vars;
		TArray<TSharedPtr<FJsonValue>> Cues;
	};
	// Notes a key of a row family for the current chain's batch; nothing unless the chain is one a
	// late joiner must take from this host.
	void NoteForward(const FString& Family, const FString& Key);
	void NoteForwardVariable(class UEventsVariable* Variable);
	// The batches waiting for the next flush, by lineage in the order they began.
	const TArray<TPair<int32, FForwardBatch>>& GetPendingForwards() const { return PendingForwards; }
	// The rows of a family for a key: what the node (or system, state, material) is now. bDefer is
	// set (and nothing returned) for a transform that a behaviour of the node is about to change.
	TArray<TSharedPtr<FJsonValue>> ForwardRows(const FString& Family, const FString& Key, bool& bDefer) const;
	// The rows of a family for the keys; keys whose rows must be built later go to OutDeferred.
	TArray<TSharedPtr<FJsonValue>> ForwardRows(const FString& Family, const TArray<FString>& Keys, TArray<FString>* OutDeferred = nullptr) const;
	// A forwarded batch from the host (a rest-pose batch, "r" 1, goes to the rest-pose reader).
	void ApplyForward(const FJsonObject& Ev);
	// Row appliers of the families of forward batches and snapshots.
	void ApplyDeleteRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	void ApplyStateRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	void ApplySystemRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	void ApplyFlagRows(const FString& Kind, const TArray<TSharedPtr<FJsonValue>>& Rows);
	void ApplyWebRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip = nullptr);
	bool bApplyingWebRows = false;
	void ApplyForwardedGear(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Writer rows ("wr": id, prefix, suffix, colour [r, g, b, a] when set at run time else 0, font)
	// of the main package's variable writers; the reader returns how many writers changed.
	TSharedPtr<FJsonValue> WriterRow(const class AVornicVariableWriterNode& Writer) const;
	TArray<TSharedPtr<FJsonValue>> WriterRows() const;
	int32 ApplyWriterRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// A node's attributes as rows [category, name, value]; attribute rows ("nattrs": id, rows) of
	// the nodes whose attributes were written here at run time; the reader replaces a node's whole
	// set quietly and returns how many rows it applied.
	static TArray<TSharedPtr<FJsonValue>> AttrRows(const AVornicTransformNode& Node);
	TArray<TSharedPtr<FJsonValue>> AttrWrittenRows() const;
	int32 ApplyAttrRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip = nullptr);
	void NoteNodeAttributesWritten(AVornicTransformNode* Node);
	TSet<FString> AttrWrittenNodes;
	FDelegateHandle NodeAttributesHandle;
	// Light rows ("lights": id, light object) of changed light sources, and their reader.
	TArray<TSharedPtr<FJsonValue>> LightRows() const;
	void ApplyLightRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Nodes deleted by scene logic, oldest first, each once: the snapshot's "del" rows.
	TArray<FString> LogicDeletes;
	TArray<TSharedPtr<FJsonValue>> LogicDeleteRows() const;
	// "grabon" rows, then "nograb" rows; the room's flags are kept without counting as this
	// machine's own logic. With a trace reason, each applied row is traced with it.
	void ApplyGrabRows(const TArray<TSharedPtr<FJsonValue>>* GrabOn, const TArray<TSharedPtr<FJsonValue>>* NoGrab, const TSet<FString>* Skip = nullptr,
		const TCHAR* TraceReason = nullptr);
	// A rest-pose batch: final transforms of nodes that logic chains moved, once they came to rest
	// on the host; each pose is held (up to 2 s) until this machine's own logic no longer moves the
	// node.
	void ReceiveRestPoses(const FJsonObject& Batch);
	// A logic chain moved the node here: on the host its rest pose is sent 0.4 s after its last
	// move; on a follower it counts as moved by this machine's own logic.
	void NoteChainMove(const FString& NodeId);
	// Nodes a sequence takes over from grabbing: poses held for them no longer hold.
	void NoteTakenByLogic(const TSet<FVornicGUID>& Transforms);
	// A playing sequence of the main package animates the node.
	bool IsAnimated(const FString& NodeId) const;
	void FlushRestPoses();
	void SettleRestPoses();
	TMap<FString, double> ChainMoves;
	TMap<FString, FLocalMove> LocalMoves;
	TMap<FString, FHeldRest> HeldRests;
	FTimerHandle RestFlushTimer;
	FTimerHandle RestSettleTimer;
	bool bApplyingRestPoses = false;
	// The snapshot's rows of enabled switches of systems, ignore-grab flags, logic-set node flags and
	// derived-GUID counters.
	TArray<TSharedPtr<FJsonValue>> SystemRows() const;
	// A snapshot's "grabon" or "nograb" rows: every entry of the flags, [node id, 0 or 1].
	static TArray<TSharedPtr<FJsonValue>> GrabFlagRows(const TMap<FString, bool>& Flags);
	TArray<TSharedPtr<FJsonValue>> FlagRows(const FString& Kind) const;
	TArray<TSharedPtr<FJsonValue>> CounterRows() const;
	// Snapshot rows of web pages ("web" [id, address], pages given as addresses only), changed
	// actions ("ch1" [id, null, 0, response key]) and mixed-reality synced users ("mrsync").
	TArray<TSharedPtr<FJsonValue>> WebRows() const;
	TArray<TSharedPtr<FJsonValue>> MRSyncRows() const;
	TArray<TSharedPtr<FJsonValue>> ChangedActionRows() const;
	// Sequence rows ("seqs", 11 fields: id, frame, playing, direction, rate, range start and end,
	// looping, swinging, swing turns left, play count) of the sequences that ran, in the order their
	// frames were last applied; a reader advances a playing one by the rows' age.
	TSharedPtr<FJsonValue> SeqRow(const class AVornicAnimationSequence& Sequence) const;
	TArray<TSharedPtr<FJsonValue>> SeqRows() const;
	void ApplySeqRows(const TArray<TSharedPtr<FJsonValue>>& Rows, double Elapsed, const TSet<FString>* Skip = nullptr);
	// A playing sequence's frame Elapsed seconds on: wrapped into the range when looping without
	// swinging, else held within it.
	static float AdvancedSeqFrame(float Frame, float Start, float End, float Rate, bool bReverse, bool bLooping, bool bSwinging, double Elapsed);
	// Gives the named nodes the action of the named change-action response, unless they have it.
	void ApplyActionRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	// Reads "ctr" rows against the scene data's counters: each row raising a counter gives a raise
	// (source, count) and a rewind whose undo puts the counter back and whose redo raises it again.
	static TArray<FVornicRewind> ReadCounterRows(const TArray<TSharedPtr<FJsonValue>>& Rows, class UVornicData& Data, TArray<TPair<FGuid, int32>>& OutRaises);
	// The room's last ignore-grab flag per node, node keys whose flags logic set by kind ("phys",
	// "col", "sock"), and the guard under which applied grab rows are not this machine's own logic.
	TMap<FString, bool> IgnoreGrabFlags;
	TMap<FString, TSet<FString>> LogicFlags;
	bool bApplyingGrabRows = false;

private:
	TArray<TPair<int32, FForwardBatch>> PendingForwards;
	FForwardBatch* CurrentForwardBatch();

	// Drawing and measuring in the room --------------------------------------------------------------
public:
	// This user's room colour for new strokes; false (Colour unchanged) outside a room.
	bool GetInkColor(FColor& OutColor) const;
	// A segment of a stroke drawn here ("draw"); the first one names the stroke and makes it this
	// user's.
	void NotifyStrokeSegment(const FGuid& StrokeGuid, const FVector& A, const FVector& B, const FColor& Color);
	// Whether this user may erase the stroke: never one that came with the scene, else only an own
	// or unowned one.
	bool CanEraseStroke(const FGuid& StrokeGuid) const;
	void NotifyStrokeErased(const FGuid& StrokeGuid);
	// A ruler finished here ("meas" under a new id; a ruler known already is first withdrawn).
	void NotifyMeasured(class AVornicVRAnnotationConnector* Connector);
	void NotifyRulerCut(class AVornicVRAnnotationConnector* Connector);
	bool CanCutRuler(const class AVornicVRAnnotationConnector* Connector) const;
	// An end may be moved only when this user may cut every ruler that uses it.
	bool CanMoveRulerEnd(const class AVornicVRAnnotationIndicator* End) const;
	// The rulers of a moved end go to the room again with their new positions.
	void NotifyRulerEndMoved(class AVornicVRAnnotationIndicator* End);
	// A peer's stroke segment, erase, ruler and cut (From -1: a snapshot row).
	void ApplyDraw(const TSharedRef<FJsonObject>& Ev, int32 From);
	void ApplyErase(const TSharedRef<FJsonObject>& Ev, int32 From);
	void ApplyMeasure(const TSharedRef<FJsonObject>& Ev, int32 From);
	void ApplyCut(const TSharedRef<FJsonObject>& Ev, int32 From);
	// Gives the strokes the scene came with the room ids d-0, d-1, ... (the same on every machine).
	void NameSceneStrokes();
	// The voice identity a relay peer announced ("voice" of its peer entry).
	void NotePeerVoice(const TSharedPtr<FJsonObject>& Peer);
	// Snapshot rows of strokes and rulers, and a late joiner's reading of them.
	void AddToolRows(FJsonObject& State) const;
	void ApplyToolRows(const FJsonObject& State);
	// A random roll in [0, 0.9999] in steps of 0.0001 for a tap's random choice: drawn here outside a
	// room; within a room the one a peer's applied tap brought, else drawn and kept for the own tap.
	static float TapRoll(const UObject* Context);
	TOptional<float> IncomingTapRoll;
	TOptional<float> OutgoingTapRoll;
	// The owner tag of this machine and of a sender: "v:" and the voice identity, else "p:" and the
	// peer id, else empty.
	FString OwnTag() const;
	FString SenderTag(int32 From) const;

	// Room ids of strokes by stroke GUID and back (lower-case ids), owners, the scene's own strokes;
	// rulers and their owners by lower-case id. Kept across reconnections.
	TMap<FGuid, FString> StrokeIds;
	TMap<FString, FGuid> StrokeGuids;
	TMap<FGuid, FString> StrokeOwners;
	TSet<FGuid> SceneStrokes;
	TMap<FString, TWeakObjectPtr<class AVornicVRAnnotationConnector>> Rulers;
	TMap<FString, FString> RulerOwners;

private:
	TMap<int32, FString> PeerVoiceIds;

	// AI agent speech relay ---------------------------------------------------------------------------
	// (Managers/VornicCollabSceneSessionAgents.cpp) The room's agents run on the host: a speaker's
	// recorded PCM travels to the host in chunks ("aipcm"), the agent's compressed answer audio from
	// the host to every machine ("aiaud"), then its end ("aiend"). None of them waits in the outbox.
public:
	// PCM travels in chunks of at most this.
	static constexpr int32 AgentSpeechChunkBytes = 49152;
	// The host agent's answer audio, one compressed chunk, and its end.
	void SendAgentAudio(const FString& Agent, const TArray<uint8>& Chunk);
	void SendAgentAudioEnd(const FString& Agent, bool bOk, const FString& Msg);
	// The speaker's machine hands a recorded speech to the host (its transcript key, whether it is a
	// turn); nothing for no audio, no key and no turn.
	void SendAgentSpeech(const FString& Agent, const FString& Key, bool bTurn, const TArray<uint8>& Pcm);
	void ApplyAgentAudio(const TSharedRef<FJsonObject>& Ev, bool bIsEnd);
	// On the host: one chunk of a peer's speech; the last hands it to the agent.
	void ApplyAgentSpeech(const TSharedRef<FJsonObject>& Ev, int32 From);
	// On the host, when a peer leaves: its unfinished speeches go and the transcripts awaited from
	// it are answered with an empty text.
	void SettleLeaverSpeech(int32 Peer);
	// Forgets the speeches in flight and the settled keys (all peers removed).
	void ClearAgentSpeech();
	int32 NumSpeechesInFlight() const { return SpeechInFlight.Num(); }
	int32 SpeechesSent = 0;

private:
	// Sends an agent event when the relay is open and welcomed, even from inside applied room input.
	void SendAgentEv(const FString& Kind, const TSharedRef<FJsonObject>& Ev);
	TMap<FString, FSpeechInFlight> SpeechInFlight;
	TSet<FString> SettledSpeechKeys;
};
