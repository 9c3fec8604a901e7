// The scene's resource utilities: files of the scene's resources folder (the folder named after the
// scene document, beside it) that scripts download, upload, blend, capture and record. Long work
// answers the waiting execution context: on the machine with authority with the operation's output
// values, elsewhere with its success flag through the local player's relay.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "GameFramework/Actor.h"
#include "HttpFwd.h"
#include "Templates/Function.h"
#include "VornicResourcesUtils.generated.h"

class AVornicController;
class AVornicEventManager;
class AVornicVRCamera;
class IFileHandle;
class UVornicGlobalRpcCaller;
class UVornicLuaExecutionManager;
class UVornicLuaHttpRequest;
class UVornicSoundRecordingComp;
struct FColor;
struct FVRPackageCache;

class FJsonObject;
struct FDownloadLimits;
struct FVornicBlendGate;
struct FVornicLuaHttpRequestData;
struct FVornicResourcePart;
struct FVornicUserUploadOrders;
struct FVornicUserUploadPlace;

UCLASS()
class VORNICRIZIZIRI_API AVornicResourcesUtils : public AActor
{
	GENERATED_BODY()
public:
	AVornicResourcesUtils();
	void BeginPlay() override;
	// The scene's blends end with it: those that wait are dropped, and the one that runs writes no
	// file once this returns.
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Packages ----------------------------------------------------------------------------------------
	// Saves the running scene as "<FileName's base name>.vrpackage" in the resources folder; only on
	// a single viewer outside any room (elsewhere it answers an empty name and false).
	UFUNCTION(BlueprintCallable)
	void SaveVRPackage(const FString& FileName, int64 InContextID);
	// Adds an enterprise package (".evrpackage") from a local file or an address to the library.
	UFUNCTION(BlueprintCallable)
	void AddEnterpriseVRPackageToViewer(const FString& InPathOrUrl, int64 InContextID);
	void OnSavePackageFinished(bool bSuccess, const FString& File, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_OnSavePackageFinished(bool bSuccess, const FString& File, int64 InContextID);
	void AddEnterpriseVRPackageToViewerExec(const FString& Message, bool bSuccess, int64 InContextID);
	void OnEnterpriseVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress, int64 InContextID);
	// Deciphers the package on a worker, then adds it to the library and answers on the game thread.
	void DecryptEnterprisePackage(const FString& PackagePath, const FString& Key, int64 InContextID);

	// The resources folder --------------------------------------------------------------------------
	// The running package's resources folder: the scene document's folder joined with its base
	// name, normalised; empty while no scene is open.
	static FString GetResourcesDirectory();
	// The normalised path of a name inside the resources folder; empty for a name that would leave
	// it (absolute, "..", control characters) or while no scene is open.
	UFUNCTION(BlueprintCallable)
	static FString GetResourcePath(const FString& FileName);
	// The size in bytes of the resource, -1 when there is none.
	UFUNCTION(BlueprintCallable)
	static int64 GetResourceSize(const FString& FileName);
	// Deletes the resource (read-only files too); false when it did not exist or was not deleted.
	UFUNCTION(BlueprintCallable)
	bool DeleteResource(const FString& FileName);

	// Downloads and uploads ---------------------------------------------------------------------------
	// The scripts' downloads: called on the server (or alone) every machine of the room fetches the
	// file into its own resources folder; called on a client, that client alone.
	UFUNCTION(BlueprintCallable)
	void DownloadResource(const FString& URL, int64 InContextID);
	UFUNCTION(BlueprintCallable)
	void DownloadResourceByName(const FString& URL, const FString& FileName, int64 InContextID);
	// Every machine downloads the URL under the name its address or its answer gives.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_DownloadResourceFromURL(const FString& URL, int64 InContextID);
	// Every machine downloads the URL into its own resources folder under the file name; a name
	// already present is not downloaded again.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_DownloadResourceByName(const FString& URL, const FString& FileName, int64 InContextID);
	// Downloads the URL under the name its address or its answer gives.
	UFUNCTION(BlueprintCallable)
	void DownloadFromURL_Internal(const FString& URL, int64 InContextID);
	void OnResourceDownloadComplete_Internal(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 InContextID);
	// Stores the response body at the path on a worker, then finishes on the game thread. A body this
	// actor's download streamed into a file beside the resources is moved to the path; any other
	// request's body is written there.
	void ProcessUrlResourceThreaded(FHttpRequestPtr Request, const FString& Path, int64 InContextID);
	// What a resource download may hold and how slow it may be (Engine.ini [VornicScripts], a
	// positive number each): ResourceDownloadMaxBytes (1 GiB), ResourceDownloadLowestBytesPerSecond
	// over each ResourceDownloadRateWindowSeconds (1,024 over 60 s) and ResourceDownloadStallSeconds
	// without a byte (30 s); no total time. The body goes to a file beside the resources as it
	// arrives, so nothing of it is held in memory; past a limit the download fails.
	static FDownloadLimits GetResourceDownloadLimits();
	void FinishImageRequest(FHttpRequestPtr Request, const FString& Path, bool bStored, int64 InContextID);
	// Answers a download: the file name of Dir and true, or an empty name and false.
	void OnDownloadResourceComplete(const FString& Dir, bool bSuccess, int64 InContextID);
	// Room-wide uploads, made once for the room: the room host (or a user alone) sends the resource
	// file with the script's request, as a multipart POST or as the raw file in a PUT, and the
	// request completes the context; every other machine answers skipped.
	UFUNCTION(BlueprintCallable)
	void UploadResource(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID);
	UFUNCTION(BlueprintCallable)
	void UploadResourceRaw(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID);
	// Sends the open file, streamed from it, as the multipart form of the script request (verb
	// "POST").
	void UploadResourceToURL_Internal(UVornicLuaHttpRequest* Request, const FString& FileName, TUniquePtr<IFileHandle> File, int64 InContextID,
		AVornicController* Controller);
	// Tells the server the upload was not made (success false), through the first player's relay.
	void AnswerUploadSkipped(UVornicLuaHttpRequest* Request, int64 InContextID);
	// The multipart form of one file around its bytes: the head of its part named "file" under the
	// file name, and the closing boundary.
	static void MakeMultipartParts(const FString& Boundary, const FString& FileName, TArray<uint8>& OutHead, TArray<uint8>& OutTail);
	// The longest resource file an upload sends (Engine.ini [VornicScripts] ResourceUploadMaxBytes,
	// 1 GiB); a longer one is skipped unread. Every upload streams its file.
	static int64 GetResourceUploadMaxBytes();
	// Uploads the resource file as a multipart POST of the script request; the answer goes through
	// the controller's relay.
	UFUNCTION(BlueprintCallable)
	void UserUploadResource(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID, AVornicController* Controller);
	void OnHTTPResponsePostReceived(UVornicLuaHttpRequest* Request, bool bSuccess, AVornicController* Controller, int64 InContextID);
	// A server's order to upload a file of this machine's user (Client_UploadMediaFromUser, past its
	// checks), sent as UserUploadResource sends a request, from a request of the order's own that
	// goes when the order ends. At most MaxUserUploadOrders (Engine.ini [VornicScripts], 32) orders
	// are in flight at once, each from its arrival until its answer is sent; an order past them is
	// not taken (false, nothing made, one log line a burst) and its caller answers it failed.
	bool TakeUserUploadOrder(const FVornicLuaHttpRequestData& RequestData, const FString& FileName, int64 InContextID, AVornicController* Controller);
	// The server's upload orders in flight now.
	int32 GetUserUploadOrdersInFlight() const;

	// The file name a download is stored under, from the decoded address, the "Content-Disposition"
	// header and the content type; a bare name (no folder, no ".."), empty when none can be made.
	static FString ChooseDownloadFileName(const FString& EffectiveURL, const FString& ContentDisposition, const FString& ContentType);
	static FString GetFileNameFromContentDisposition(const FString& Header);
	static FString GetContentTypeExtension(const FString& ContentType);

	// Texture blending --------------------------------------------------------------------------------
	// Lays the overlay over the base (same size) and writes the result as "<GUID>.png"; returns its
	// name, the base's name when there is no overlay, or empty. The blend runs on a worker, one at a
	// time in the scene: the name is returned once the blend waits for its turn, and its file is
	// written when the blend is done (a picture that cannot be blended, a name that something took
	// meanwhile and a scene that has ended then write none). Empty for
	// a missing base, a name outside the resources, a format other than png or jpeg, or when
	// MaxWaitingBlends blends wait already.
	UFUNCTION(BlueprintCallable)
	FString BlendTwoTextures(const FString& BaseTexture, const FString& OverlayTexture);
	UFUNCTION(BlueprintCallable)
	void BlendTwoTexturesAsync(const FString& BaseTexture, const FString& OverlayTexture, int64 InContextID);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_BlendTextures(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageGUID);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_BlendTexturesAsync(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageGUID, int64 InContextID);
	FString BlendTextures(const FString& Base, const FString& Overlay, const FString& Output) const;
	// Blends on the calling thread; each picture holds at most MaxPixels (by default the setting's).
	static FString BlendAndSaveTextures_Internal(const FString& BasePath, const FString& OverlayPath, const FString& OutPath);
	static FString BlendAndSaveTextures_Internal(const FString& BasePath, const FString& OverlayPath, const FString& OutPath, int64 MaxPixels);
	// The pixels each picture of a blend may hold, counted from its header before it is decoded
	// (Engine.ini [VornicScripts] MaxBlendPixels, 4096 x 4096); the scene's blends that may wait for
	// the one that runs are MaxWaitingBlends (16).
	static int64 GetMaxBlendPixels();
	// The scene's blends not done yet: the one that runs and those that wait.
	int32 GetBlendsNotDone() const { return WaitingBlends.Num() + (bBlendRunning ? 1 : 0); }
	// Whether Path (as GetResourcePath makes it) is the file a blend not done yet will write: no
	// download is stored under it meanwhile.
	bool IsNameOfABlendNotDone(const FString& Path) const;
	// The blends of every scene on workers now, also of scenes that have ended.
	static int32 GetBlendWorkersRunning();
	void BlendTwoTexturesExec(const FString& ImageName, bool bSuccess, int64 InContextID);
	// One blended pixel: the overlay's colour weighted by its alpha over the base, the base's alpha.
	static FColor BlendPixel(const FColor& Base, const FColor& Overlay);
	// Decodes a png or jpeg file into BGRA pixels.
	static bool LoadImagePixels(const FString& Path, TArray<FColor>& OutPixels, int32& OutWidth, int32& OutHeight);
	// Encodes BGRA pixels (rows from the top) as a png file, written whole or not at all.
	static bool SaveImagePixels(const FString& Path, const TArray<FColor>& Pixels, int32 Width, int32 Height);

	// Screenshots and camera captures -----------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	void TakeScreenshotToFile(AVornicController* User, const FString& FileName, int64 InContextID);
	void OnScreenshotWritten(AVornicController* Controller, const FString& Path, int64 InContextID, int32 Attempt);
	// Renders the scene from the camera's pose into a 1920 x 1080 picture in the resources folder.
	void CaptureCameraToFile(AVornicVRCamera* Camera, const FString& FileName, int64 InContextID);
	void AnswerFileNode(const FString& FileName, bool bSuccess, int64 InContextID);
	// The picture's file name: the requested name without folders, trimmed, ".png" added when it has
	// no extension; "<Prefix><local time>.png" when nothing is left.
	static FString MakeCaptureFileName(const FString& Requested, const TCHAR* Prefix, const FDateTime& LocalNow);

	// Sound recording ---------------------------------------------------------------------------------
	// Records the microphone for the scene (in a room, the host records and owes the room the result).
	UFUNCTION(BlueprintCallable)
	void RecordSound(int64 InContextID);
	// Stops and writes the recording as FileName in the resources folder (".wav" without an extension).
	UFUNCTION(BlueprintCallable)
	void StopSoundRecording(AVornicController* User, const FString& FileName, int64 InContextID);
	void RecordSound_Local(int64 ContextID);
	void StopSoundRecording_Local(AVornicController* Controller, const FString& FileName, int64 ContextID);
	void OnRecordingStarted(bool bStarted, int64 ContextID);
	UVornicSoundRecordingComp* GetSoundRecordingComp() const { return SoundRecordingComp; }

	// Room answers ------------------------------------------------------------------------------------
	// On the authority: finishes the context with the outputs; elsewhere reports the client flag
	// through the local player's relay. Nothing for a negative id.
	void AnswerContext(bool bSuccess, TArray<FVornicDynamicDataPtr> Outputs, bool bClientSuccess, int64 InContextID);

	// Whether the execution manager cached at begin play is live, finding it again from the game
	// state's event manager when it is not.
	bool EnsureLuaExecutionManager();

private:
	// A blend waiting for its turn: the three paths, the cap of its pictures, and the context it
	// answers when bAnswers.
	struct FVornicBlendJob
	{
		FString BasePath;
		FString OverlayPath;
		FString OutPath;
		int64 MaxPixels = 0;
		int64 ContextID = -1;
		bool bAnswers = false;
	};
	enum class EBlendStart : uint8
	{
		Queued,
		// The base is there, the overlay is not: the base's name is the result.
		BaseOnly,
		Refused,
	};
	// Checks what needs no decoding on the game thread, then queues the blend for the worker.
	EBlendStart StartBlend(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageName, int64 InContextID, bool bAnswers);
	// Starts the first waiting blend on a worker when none runs.
	void RunNextBlend();
	TArray<FVornicBlendJob> WaitingBlends;
	bool bBlendRunning = false;
	// The file the running blend writes.
	FString RunningBlendOutPath;
	// Open while the scene runs; the running blend places its file only through it.
	TSharedPtr<FVornicBlendGate, ESPMode::ThreadSafe> BlendGate;
	// Closes the gate and drops the waiting blends.
	void EndBlends();

	using FDownloadCompletion = TFunction<void(AVornicResourcesUtils&, FHttpRequestPtr, FHttpResponsePtr, bool, int64)>;
	// Sends a GET of the URL; its completion runs while this actor lives. A request that cannot
	// start answers failure on the next frame.
	void StartDownload(const FString& URL, int64 InContextID, FDownloadCompletion Completion);
	// The files this actor's downloads are streaming into, by request, until their body is placed.
	TMap<const IHttpRequest*, TSharedPtr<FVornicResourcePart>> DownloadParts;

	// UserUploadResource for an order (Place, held until the answer is sent) or a caller's request.
	void SendUserUpload(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID, AVornicController* Controller,
		const TSharedPtr<FVornicUserUploadPlace, ESPMode::ThreadSafe>& Place);
	void AnswerUserUpload(UVornicLuaHttpRequest* Request, bool bSuccess, AVornicController* Controller, int64 InContextID,
		TSharedPtr<FVornicUserUploadPlace, ESPMode::ThreadSafe> Place);
	// The count of the orders in flight (which their places give back as they end, on any thread),
	// and what the log said of those refused.
	TSharedPtr<FVornicUserUploadOrders, ESPMode::ThreadSafe> UserUploadOrders;

	// The relay of this machine's own player.
	UVornicGlobalRpcCaller* GetLocalRelay() const;
	// Runs the function on the world's next tick while this actor lives.
	void NextTick(TFunction<void()> Function);

	// The recording component, made on first use.
	UVornicSoundRecordingComp* EnsureRecordingComp();
	// In a room that shares results, with a context: the host owes the room the result of the call
	// (kind "mrec" or "mrecstop") and records; any other machine awaits the host's result with
	// OnResult and answers true (it leaves its own microphone alone).
	bool WaitForHostRecording(const TCHAR* Kind, int64 ContextID, TFunction<void(const TSharedRef<FJsonObject>&)> OnResult);

	UPROPERTY()
	UVornicSoundRecordingComp* SoundRecordingComp = nullptr;
	UPROPERTY()
	AVornicEventManager* CachedEventManager = nullptr;
	UPROPERTY()
	UVornicLuaExecutionManager* CachedLuaExecutionManager = nullptr;
};
