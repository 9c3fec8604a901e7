// The game-thread half of reading a scene. Each document node owns one reader actor; it reads the
// queued operations one after the other on its own read thread and, every frame, turns the records
// the reader queued into scene objects within FrameBudgetSeconds of wall-clock time (checked after
// each record, so one record is never split). When the reader has returned, every record is built and
// no mesh build is outstanding, the read is finalised and the next operation starts; with none left
// the actor destroys itself. While one exists in a world, that world is reading a scene.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "Data/VornicReaderTypes.h"
#include "Engine/EngineTypes.h"
#include "GameFramework/Actor.h"
#include "Readers/VornicLoadedData.h"
#include "Readers/VornicReadOperation.h"
#include "Readers/VornicReader.h"
#include "Templates/SharedPointer.h"

#include <atomic>

#include "VornicReaderActor.generated.h"

class AVornic3DBillboardNode;
class UEventsVariable;
class AVornic3DObjectNode;
class AVornic3DSkeletalObjectNode;
class AVornic3DSoundNode;
class AVornicAnimationSequence;
class AVornicDocumentNode;
class AVornicEmitterNode;
class AVornicQuizNode;
class AVornicSceneState;
class AVornicSocketNode;
class AVornicTransformNode;
class AVornicVariableWriterNode;
class AVornicVideoMaterial;
class AVornicVRCamera;
class AVornicViewerGameState;
class FVornicReadThread;
class FVornicReaderPackage;
class FVornicReaderPackageManager;
class UTexture2D;
class UTextureCube;
class UVornicActionComponent;
class UVornicData;
class UWorld;
enum class EDynamicNodeKind : int8;
struct FVornicLoaded3DNodeData;
struct FVornicLoadedAction;
struct FVornicLoadedAnimSeq;
struct FVornicLoadedAnnotationData;
struct FVornicLoadedBillboardData;
struct FVornicLoadedEmitterNodeData;
struct FVornicLoadedNodeData;
struct FVornicLoadedQuizNodeData;
struct FVornicLoadedSceneState;
struct FVornicLoadedSocketNodeData;
struct FVornicLoaded3DSoundData;
struct FVornicLoadedTexture;
struct FVornicLoadedVariableWriterData;
struct FVornicLoadedVRCamNodeData;

UCLASS()
class VORNICRIZIZIRI_API AVornicReaderActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicReaderActor();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	// True while at least one live reader actor exists in the world.
	static bool IsAnyReaderIn(const UWorld* World);

	// Queues a read with a new reader of that type, or starts it at once when the actor is idle. The
	// outcome arrives through the delegates (game thread).
	template <typename ReaderType>
	void ReadAsync(const FString& FilePath, AVornicDocumentNode* DocumentNode, bool bIsImportOperation,
		const FVornicReadEventDelegates& Delegates)
	{
		QueueOperation(MakeOperation(FilePath, DocumentNode, bIsImportOperation, Delegates, MakeShared<ReaderType>()));
	}

	// Operations -----------------------------------------------------------------------------------
	// Moves the head of the operation queue into the current slot and starts it; destroys the actor
	// when the queue is empty.
	void NextOperation();
	void StartAsyncRead(FVornicReadOperation* Operation);
	bool InitReader(FVornicReadOperation* Operation);
	void SendProgress(int32 Percent, const FString& Step, const FString& Section, int32 Done, int32 Total);
	// Builds one record and registers what it produced.
	void FinishLoad(FVornicLoadedData* Record);
	// Completes the deferred spawn of a construction handler's actor (nothing on a network client).
	void FinishSpawnNetActor(AActor* Actor);
	void ResetReadActor();
	void FinalizeRead();
	void FinalizeLoadedData();

	// A flag that stays true while this actor lives, readable from any thread.
	TSharedPtr<std::atomic<bool>> GetAliveFlag() const { return AliveFlag; }
	const FVornicReadOperationPtr& GetCurrentOperation() const { return CurrentOperation; }
	int32 GetNumQueuedOperations() const { return NumQueuedOperations; }
	// The records built in the last frame and the wall-clock milliseconds that frame's drain took.
	int32 GetLastFrameRecords() const { return LastFrameRecords; }
	int64 GetLastFrameDrainMs() const { return LastFrameDrainMs; }
	// The milliseconds the most expensive record of the last frame took.
	int64 GetLastFrameLongestRecordMs() const { return LastFrameLongestRecordMs; }

	// Construction handlers (one per record kind) -----------------------------------------------------
	void FinishLoadActor(FVornicLoadedData* Record);
	void FinishLoadBasicMaterial(FVornicLoadedData* Record);
	void FinishLoadTexture(FVornicLoadedData* Record);
	void FinishLoadActions(FVornicLoadedData* Record);
	void FinishLoadBasicLight(FVornicLoadedData* Record);
	void FinishLoadRenderInfo(FVornicLoadedData* Record);
	void FinishLoadVREventData(FVornicLoadedData* Record);
	void FinishLoadEventResponseSystem(FVornicLoadedData* Record);
	void FinishLoadEvent(FVornicLoadedData* Record);
	void FinishLoadResponse(FVornicLoadedData* Record);
	void FinishLoadDynamicNode(FVornicLoadedData* Record);
	void FinishLoadNote(FVornicLoadedData* Record);
	void FinishLoadGrass(FVornicLoadedData* Record);
	void FinishLoadEventDiagram(FVornicLoadedData* Record);
	void FinishLoadWatchVariable(FVornicLoadedData* Record);
	void FinishLoadVoiceCommand(FVornicLoadedData* Record);
	void FinishLoadMorphingTable(FVornicLoadedData* Record);
	void FinishLoadSkeletonTable(FVornicLoadedData* Record);
	void FinishLoadWrittenLanguage(FVornicLoadedData* Record);
	void FinishLoadAIAgent(FVornicLoadedData* Record);

	// Actors: spawned deferred (server and standalone), or found by key among the replicated ones
	// (network client; null when the actor has not arrived or is of another class).
	template <typename T>
	T* SpawnOrGetNetActor(const FVornicGUID& Guid)
	{
		return Cast<T>(SpawnOrGetNetActorOfClass(T::StaticClass(), Guid));
	}
	AActor* SpawnOrGetNetActorOfClass(UClass* Class, const FVornicGUID& Guid);

	// Node data.
	void ApplyNodeData(AVornicTransformNode* Node, FVornicLoadedNodeData* Record);
	void ApplyNodeEmitterData(AVornicEmitterNode* Node, FVornicLoadedEmitterNodeData* Record);
	void ApplyNodeVRCamData(AVornicVRCamera* Node, FVornicLoadedVRCamNodeData* Record);
	void ApplyAnnotaionData(AVornicTransformNode* Node, FVornicLoadedAnnotationData* Record);
	void ApplyVariableWriterData(AVornicVariableWriterNode* Node, FVornicLoadedVariableWriterData* Record);
	void Apply3DSoundData(AVornic3DSoundNode* Node, FVornicLoaded3DSoundData* Record);
	void ApplySocketData(AVornicSocketNode* Node, FVornicLoadedSocketNodeData* Record);
	void Apply3DBillboardData(AVornic3DBillboardNode* Node, FVornicLoadedBillboardData* Record);
	void ApplyQuizData(AVornicQuizNode* Node, FVornicLoadedQuizNodeData* Record);
	void ApplyNode3DData(AVornic3DObjectNode* Node, FVornicLoaded3DNodeData* Record);
	void ApplyRiggedNode3DData(AVornic3DSkeletalObjectNode* Node, FVornicLoaded3DNodeData* Record);

	// Materials and textures.
	UTexture2D* CreateTexture2D(FVornicLoadedTexture* Record);
	UTextureCube* CreateTextureCube(FVornicLoadedTexture* Record);
	// What the textures it makes belong to: the scene's data (else its game state, else this reader).
	UObject* TextureOuter() const;
	// The scene's data, when there is one.
	UVornicData* SceneData() const;
	AVornicVideoMaterial* CreateVideoMaterial(FVornicLoadedData* Record);

	// Actions: one builder per kind; each takes its record and returns the component or null.
	UVornicActionComponent* CreateMultiAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreateSceneStateAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreateMsgBoxAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreateURLAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreateSoundAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreatePlaySequenceAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreatePlayAnimAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreateVideoAction(FVornicLoadedAction* Record);
	UObject* CreateLoadSceneAction(FVornicLoadedAction* Record);
	UObject* CreateImportModelAction(FVornicLoadedAction* Record);
	UVornicActionComponent* CreateGrabSeqAction(FVornicLoadedAction* Record);

	// The class of a dynamic event-graph node: by category, then by its name (whole, ignoring case) with
	// the category's fallback; null for an unknown category.
	static UClass* GetDynamicNodeClass(EDynamicNodeKind Category, const FString& Name);

	// Sequences and scene states.
	void FinishLoadAnimSequence(AVornicAnimationSequence* Sequence, FVornicLoadedData* Record);
	void FinishLoadSceneState(AVornicSceneState* State, FVornicLoadedData* Record);
	void ApplyAnimSeqData(AVornicAnimationSequence* Sequence, FVornicLoadedAnimSeq* Record);
	void ApplySceneStateData(AVornicSceneState* State, FVornicLoadedSceneState* Record);

	// The mesh-build queues: at most MaxMeshUpdatesInFlight builds per queue run at once.
	void RequestMeshUpdate(AVornic3DObjectNode* Node);
	void OnVornicMeshUpdateFinished();
	void RequestSkeletalMeshUpdate(AVornic3DSkeletalObjectNode* Node);
	void OnVornicSkeletalMeshUpdateFinished();

	// The read's package-id rule for key texts of events and watch variables: empty and all-zero texts
	// give the invalid key, "Player" (any case) the player's key, other text a key of the package read.
	FVornicGUID GuidFromReferenceText(const FString& Text) const;
	// The package id of the package being read (-1 without one).
	int32 GetReadPackageID() const;

	// Fields ------------------------------------------------------------------------------------------
	TSharedPtr<FVornicReadThread> ReadThread;
	TSharedPtr<FVornicReaderPackage> ReaderPackage;
	TSharedPtr<FVornicReaderPackageManager> ReaderPackageManager;
	AVornicViewerGameState* GameState = nullptr;
	bool bIsImportOperation = false;
	int32 MeshUpdatesPending = 0;
	int32 SkeletalMeshUpdatesPending = 0;
	int32 MeshUpdatesRequested = 0;
	int32 MeshUpdatesFinished = 0;
	UPROPERTY()
	TArray<UObject*> RefUnrealObj;
	TArray<TSharedPtr<IVornicObject>> BasicEntities;
	TQueue<FVornicLoadedDataPtr, EQueueMode::Spsc> PendingFinalization;
	TMap<FString, FString> VariableRenames;
	// Scene variables this import adopted; forgotten again when the import fails.
	TArray<TWeakObjectPtr<UEventsVariable>> ImportedVariables;
	TQueue<FVornicReadOperationPtr, EQueueMode::Spsc> Operations;
	FVornicReadOperationPtr CurrentOperation;
	TQueue<TWeakObjectPtr<AVornic3DObjectNode>> MeshUpdateQueue;
	TQueue<TWeakObjectPtr<AVornic3DSkeletalObjectNode>> SkeletalMeshUpdateQueue;
	TArray<AVornic3DSkeletalObjectNode*> RiggedNodes;
	float FrameBudgetSeconds = 0.2f;
	int32 MaxMeshUpdatesInFlight = 1;
	ENetMode NetMode = NM_Standalone;
	bool bHasLearningData = false;

private:
	FVornicReadOperationPtr MakeOperation(const FString& FilePath, AVornicDocumentNode* DocumentNode, bool bImport,
		const FVornicReadEventDelegates& Delegates, TSharedPtr<IVornicReader> Reader);
	void QueueOperation(FVornicReadOperationPtr Operation);
	bool IsReadBusy() const;
	void HandOverCurrentReader();
	void ReportMeshProgress();
	void Register(FVornicLoadedData* Record);
	// A failed import leaves nothing behind: the actors it built and the variables it adopted go.
	void RemoveFailedImport(UVornicPackage* Package, AVornicDocumentNode* Document);
	// Starts the build of the node (weakly bound completion); false when the node is gone, in which
	// case its outstanding count is settled at once.
	bool StartMeshBuild(const TWeakObjectPtr<AVornic3DObjectNode>& Node);
	bool StartSkeletalMeshBuild(const TWeakObjectPtr<AVornic3DSkeletalObjectNode>& Node);
	bool CanStartQueuedBuilds() const;
	// Type-specific node data written by FinishLoadActor.
	void ApplyPerTypeData(AVornicTransformNode* Node, FVornicLoadedNodeData* Record, int32 ActorType);
	AVornicTransformNode* SpawnNodeActor(FVornicLoadedNodeData* Record, int32 ActorType, bool& bOutRigged);
	UObject* BuildAction(FVornicLoadedAction* Record);

	TSharedPtr<std::atomic<bool>> AliveFlag = MakeShared<std::atomic<bool>>(true);
	// The current operation's reader initialised and may be handed to the read thread.
	bool bReaderReady = false;
	int32 NumQueuedOperations = 0;
	int32 LastFrameRecords = 0;
	int64 LastFrameDrainMs = 0;
	int64 LastFrameLongestRecordMs = 0;
};
