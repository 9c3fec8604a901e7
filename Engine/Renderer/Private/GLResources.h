// GPU copies of what the scene draws with: mesh geometry (by its identity, freed once the geometry
// is gone) and textures (by object, uploaded again when their data changes).
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

struct FRenderMeshData;
class UTexture;

struct FGLMesh
{
	GLuint VertexArray = 0;
	GLuint Buffers[7] = {};
	uint32 NumIndices = 0;
	// Which optional streams the geometry carries.
	bool bHasNormals = false;
	bool bHasColors = false;
	// Set when the geometry could not be used (invalid data); such a mesh draws nothing.
	bool bBroken = false;
	FBox LocalBounds = FBox(ForceInit);
};

struct FGLTexture
{
	GLuint Handle = 0;
	GLenum Target = GL_TEXTURE_2D;
	int32 NumMips = 1;
	// Null when the texture has no usable data (zero size, missing or short mips, unknown format).
	bool IsUsable() const { return Handle != 0; }
};

class FGLResourceCache
{
public:
	FGLResourceCache();
	~FGLResourceCache();

	// The GPU copy of the geometry (made on first use); kept while the geometry lives.
	FGLMesh& GetMesh(const TSharedPtr<const FRenderMeshData>& Mesh);
	// The texture's GPU copy, uploaded again when its data changed; null for unusable textures.
	const FGLTexture* GetTexture(UTexture* Texture);
	// The revision of the texture's data that GetTexture uploads by (0 for no texture).
	static uint64 RevisionOf(UTexture* Texture);
	// A 1x1 texture of that colour (for inputs without a texture).
	GLuint GetSolidTexture(const FColor& Color);
	GLuint GetSolidCube();
	// Frees what belongs to geometry and textures that no longer exist.
	void CollectGarbage();
	// The buffer of per-instance transforms, refilled for each instanced draw.
	GLuint GetInstanceBuffer() const { return InstanceBuffer; }
	int64 GetUploadedMeshBytes() const { return UploadedMeshBytes; }

private:
	struct FMeshEntry
	{
		TWeakPtr<const FRenderMeshData> Source;
		FGLMesh Mesh;
	};
	struct FTextureEntry
	{
		TWeakObjectPtr<UTexture> Source;
		FGLTexture Texture;
		uint64 Revision = ~uint64(0);
	};
	void UploadMesh(const FRenderMeshData& Data, FGLMesh& Out);
	void Release(FGLMesh& Mesh);
	bool UploadTexture(UTexture* Texture, FGLTexture& Out);

	TMap<uint64, FMeshEntry> Meshes;
	TMap<const UTexture*, FTextureEntry> Textures;
	TMap<uint32, GLuint> SolidTextures;
	GLuint SolidCube = 0;
	GLuint InstanceBuffer = 0;
	int64 UploadedMeshBytes = 0;
};
