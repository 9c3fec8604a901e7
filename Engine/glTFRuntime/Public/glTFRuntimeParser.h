// The glTF loader: a parsed glTF 2.0 file (text ".gltf" or binary ".glb") with its JSON and its
// binary data, the settings that convert it into the engine's space, and the skeletal meshes built
// from its meshes and skins. Everything read from the file is bounds-checked; a file that cannot be
// read fails with a message and no object.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"
#include "HAL/CriticalSection.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "PhysicsEngine/BodySetupEnums.h"
#include "glTFRuntimeParser.generated.h"

class USkeletalMesh;
class USkeleton;
class UStaticMesh;

// How glTF's right-handed, Y-up, metre space becomes the engine's left-handed, Z-up space.
UENUM(BlueprintType)
enum class EglTFRuntimeTransformBaseType : uint8
{
	// glTF (x, y, z) -> engine (z, -x, y): glTF's forward (+Z) becomes X, up (+Y) becomes Z.
	Default,
	// BasisMatrix of the config.
	Matrix,
	// The glTF axes as they are (a mirror of the engine's handedness).
	Identity,
	// glTF (x, y, z) -> engine (-x, y, z): files written in a Z-up space with X mirrored.
	IdentityXInverted,
};

USTRUCT(BlueprintType)
struct GLTFRUNTIME_API FglTFRuntimeConfig
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	EglTFRuntimeTransformBaseType TransformBaseType = EglTFRuntimeTransformBaseType::Default;
	// Rows are where glTF's X, Y and Z go (with TransformBaseType Matrix).
	FMatrix BasisMatrix = FMatrix();
	// Engine units per glTF unit (metres to centimetres).
	UPROPERTY(EditAnywhere)
	float SceneScale = 100.f;
	// Largest file accepted, in bytes.
	UPROPERTY(EditAnywhere)
	int64 MaxFileSize = 512ll * 1024 * 1024;
};

USTRUCT(BlueprintType)
struct GLTFRUNTIME_API FglTFRuntimeSkeletonConfig
{
	GENERATED_BODY()

	// A joint whose name is already a bone becomes that bone.
	UPROPERTY(EditAnywhere)
	bool bSkipAlreadyExistentBoneNames = false;
	// A joint whose name is taken is named after itself followed by its node index.
	UPROPERTY(EditAnywhere)
	bool bAppendNodeIndexOnNameCollision = false;
	// Bone name -> name to use instead.
	UPROPERTY(EditAnywhere)
	TMap<FString, FString> BonesNameMap;
	UPROPERTY(EditAnywhere)
	FString RootBoneName;
};

UENUM(BlueprintType)
enum class EglTFRuntimePhysicsAssetAutoBodyType : uint8
{
	Capsule,
	Sphere,
	Box,
};

USTRUCT(BlueprintType)
struct GLTFRUNTIME_API FglTFRuntimePhysicsAssetAutoBodyConfig
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	EglTFRuntimePhysicsAssetAutoBodyType BodyType = EglTFRuntimePhysicsAssetAutoBodyType::Capsule;
	UPROPERTY(EditAnywhere)
	float MinBoneSize = 20.f;
	UPROPERTY(EditAnywhere)
	bool bDisableOverlappingCollisions = true;
	UPROPERTY(EditAnywhere)
	bool bDisableAllCollisions = false;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionTraceFlag> CollisionTraceFlag = CTF_UseDefault;
	UPROPERTY(EditAnywhere)
	uint8 PhysicsType = 0;
	UPROPERTY(EditAnywhere)
	bool bConsiderForBounds = true;
	UPROPERTY(EditAnywhere)
	float CollisionScale = 1.f;
};

USTRUCT(BlueprintType)
struct GLTFRUNTIME_API FglTFRuntimeSkeletalMeshConfig
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FglTFRuntimeSkeletonConfig SkeletonConfig;
	// Per-bone bodies (kept as the mesh's body setups, one per bone long enough).
	UPROPERTY(EditAnywhere)
	bool bAutoGeneratePhysicsAssetBodies = false;
	UPROPERTY(EditAnywhere)
	FglTFRuntimePhysicsAssetAutoBodyConfig PhysicsAssetAutoBodyConfig;
	// Vertex data stays readable on the CPU (always true here; kept for callers that set it).
	UPROPERTY(EditAnywhere)
	bool bAllowCPUAccess = true;
	// An existing skeleton to share (none: the mesh gets its own).
	UPROPERTY(EditAnywhere)
	TObjectPtr<USkeleton> Skeleton;
	// Bone influences kept per vertex (4 or 8).
	UPROPERTY(EditAnywhere)
	int32 MaxBoneInfluences = 8;
};

// One node of the file.
USTRUCT(BlueprintType)
struct GLTFRUNTIME_API FglTFRuntimeNode
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	int32 Index = INDEX_NONE;
	UPROPERTY(BlueprintReadOnly)
	FString Name;
	// The node's own transform, in engine space.
	UPROPERTY(BlueprintReadOnly)
	FTransform Transform;
	UPROPERTY(BlueprintReadOnly)
	int32 MeshIndex = INDEX_NONE;
	UPROPERTY(BlueprintReadOnly)
	int32 SkinIndex = INDEX_NONE;
	UPROPERTY(BlueprintReadOnly)
	int32 CameraIndex = INDEX_NONE;
	UPROPERTY(BlueprintReadOnly)
	TArray<int32> ChildrenIndices;
	UPROPERTY(BlueprintReadOnly)
	int32 ParentIndex = INDEX_NONE;
};

DECLARE_DYNAMIC_DELEGATE_OneParam(FglTFRuntimeSkeletalMeshAsync, USkeletalMesh*, SkeletalMesh);

namespace glTFRuntime::Private
{
	struct FModel;
	struct FSkeletalMeshBuild;
}

class GLTFRUNTIME_API FglTFRuntimeParser : public TSharedFromThis<FglTFRuntimeParser>
{
public:
	~FglTFRuntimeParser();

	// Null (with one log line) for a file that cannot be read or is not a valid glTF 2.0 file.
	static TSharedPtr<FglTFRuntimeParser> FromFilename(const FString& Filename, const FglTFRuntimeConfig& LoaderConfig);
	// Data holds a ".glb" (binary) or ".gltf" (text) file; BaseDirectory is where the file's
	// external buffers are looked up (empty: none may be used).
	static TSharedPtr<FglTFRuntimeParser> FromData(const uint8* Data, int64 Size, const FglTFRuntimeConfig& LoaderConfig, const FString& BaseDirectory = FString(),
		FString* OutError = nullptr);

	const FglTFRuntimeConfig& GetConfig() const { return Config; }

	// JSON ----------------------------------------------------------------------------------------

	TSharedRef<FJsonObject> GetJsonRoot() const { return Root.ToSharedRef(); }
	// The object at Index of the array FieldName of JsonObject (null when there is none).
	TSharedPtr<FJsonObject> GetJsonObjectFromIndex(TSharedRef<FJsonObject> JsonObject, const FString& FieldName, int32 Index) const;
	TSharedPtr<FJsonObject> GetJsonObjectFromRootIndex(const FString& FieldName, int32 Index) const { return GetJsonObjectFromIndex(Root.ToSharedRef(), FieldName, Index); }
	TSharedPtr<FJsonObject> GetNodeObject(int32 Index) const { return GetJsonObjectFromRootIndex(TEXT("nodes"), Index); }
	// The "extras" object of JsonObject (null when it has none).
	TSharedPtr<FJsonObject> GetJsonObjectExtras(TSharedRef<FJsonObject> JsonObject) const;

	// Nodes ---------------------------------------------------------------------------------------

	int32 GetNumNodes() const;
	bool LoadNode(int32 Index, FglTFRuntimeNode& Node) const;
	bool GetAllNodes(TArray<FglTFRuntimeNode>& Nodes) const;
	bool MeshHasMorphTargets(int32 MeshIndex) const;
	int32 GetNumMeshes() const;
	int32 GetNumSkins() const;

	// Meshes ---------------------------------------------------------------------------------------

	// Mesh MeshIndex skinned by skin SkinIndex (-1: one root bone that holds every vertex).
	// Null (with the reason in GetLastError) for bad input.
	USkeletalMesh* LoadSkeletalMesh(int32 MeshIndex, int32 SkinIndex, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig);
	// The same, built on the thread pool; AsyncCallback runs on the game thread with the mesh, or
	// with null when the load failed.
	void LoadSkeletalMeshAsync(int32 MeshIndex, int32 SkinIndex, FglTFRuntimeSkeletalMeshAsync AsyncCallback, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig);
	// The mesh's primitives as one static mesh (one section per primitive); null for bad input.
	UStaticMesh* LoadStaticMesh(int32 MeshIndex);

	FString GetLastError() const;

private:
	FglTFRuntimeParser();
	USkeletalMesh* FinishSkeletalMesh(glTFRuntime::Private::FSkeletalMeshBuild& Build, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig);
	void SetError(const FString& Error) const;

	FglTFRuntimeConfig Config;
	TSharedPtr<FJsonObject> Root;
	TUniquePtr<glTFRuntime::Private::FModel> Model;
	mutable FCriticalSection ErrorLock;
	mutable FString LastError;
};
