#include "GLResources.h"

#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/TextureRenderTargetCube.h"
#include "GLFormats.h"
#include "GLShaders.h"
#include "PrimitiveSceneProxy.h"
#include "Templates/Casts.h"

DEFINE_LOG_CATEGORY_STATIC(LogGLResources, Log, All);

namespace
{
	void SetSampling(GLuint Handle, int32 NumMips, TextureFilter Filter, TextureAddress AddressX, TextureAddress AddressY)
	{
		auto Wrap = [](TextureAddress A) {
			return A == TA_Clamp ? GL_CLAMP_TO_EDGE : (A == TA_Mirror ? GL_MIRRORED_REPEAT : GL_REPEAT);
		};
		GLint MinFilter = GL_LINEAR;
		GLint MagFilter = GL_LINEAR;
		if (Filter == TF_Nearest)
		{
			MinFilter = NumMips > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
			MagFilter = GL_NEAREST;
		}
		else if (NumMips > 1)
		{
			MinFilter = Filter == TF_Bilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
		}
		glTextureParameteri(Handle, GL_TEXTURE_MIN_FILTER, MinFilter);
		glTextureParameteri(Handle, GL_TEXTURE_MAG_FILTER, MagFilter);
		glTextureParameteri(Handle, GL_TEXTURE_WRAP_S, Wrap(AddressX));
		glTextureParameteri(Handle, GL_TEXTURE_WRAP_T, Wrap(AddressY));
		glTextureParameteri(Handle, GL_TEXTURE_MAX_LEVEL, FMath::Max(NumMips - 1, 0));
	}

	void ReleaseTexture(FGLTexture& Texture)
	{
		if (Texture.Handle != 0)
		{
			glDeleteTextures(1, &Texture.Handle);
		}
		Texture = FGLTexture();
	}

	// A cube of linear colour faces (+X, -X, +Y, -Y, +Z, -Z), with a mip chain for blurred reads.
	bool UploadLinearCube(int32 Size, const TArray<FLinearColor>* Faces[6], FGLTexture& Out)
	{
		const int32 Levels = 1 + FMath::FloorLog2(uint32(FMath::Max(Size, 1)));
		glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &Out.Handle);
		glTextureStorage2D(Out.Handle, Levels, GL_RGBA16F, Size, Size);
		for (int32 Face = 0; Face < 6; ++Face)
		{
			glTextureSubImage3D(Out.Handle, 0, 0, 0, Face, Size, Size, 1, GL_RGBA, GL_FLOAT, Faces[Face]->GetData());
		}
		glGenerateTextureMipmap(Out.Handle);
		Out.Target = GL_TEXTURE_CUBE_MAP;
		Out.NumMips = Levels;
		glTextureParameteri(Out.Handle, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
		glTextureParameteri(Out.Handle, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		return true;
	}
}

FGLResourceCache::FGLResourceCache()
{
	glCreateBuffers(1, &InstanceBuffer);
	GLint NumExtensions = 0;
	glGetIntegerv(GL_NUM_EXTENSIONS, &NumExtensions);
	for (GLint i = 0; i < NumExtensions; ++i)
	{
		const char* Name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
		if (Name && strcmp(Name, "GL_EXT_texture_sRGB") == 0)
		{
			GLFormats::SetSRGBCompressedSupported(true);
		}
	}
}

FGLResourceCache::~FGLResourceCache()
{
	for (auto& Pair : Meshes)
	{
		Release(Pair.Value.Mesh);
	}
	for (auto& Pair : Textures)
	{
		ReleaseTexture(Pair.Value.Texture);
	}
	for (auto& Pair : SolidTextures)
	{
		glDeleteTextures(1, &Pair.Value);
	}
	if (SolidCube != 0)
	{
		glDeleteTextures(1, &SolidCube);
	}
	glDeleteBuffers(1, &InstanceBuffer);
}

FGLMesh& FGLResourceCache::GetMesh(const TSharedPtr<const FRenderMeshData>& Mesh)
{
	const uint64 Id = Mesh->GetUniqueId();
	if (FMeshEntry* Found = Meshes.Find(Id))
	{
		return Found->Mesh;
	}
	FMeshEntry& Entry = Meshes.Add(Id);
	Entry.Source = Mesh;
	UploadMesh(*Mesh, Entry.Mesh);
	return Entry.Mesh;
}

void FGLResourceCache::UploadMesh(const FRenderMeshData& Data, FGLMesh& Out)
{
	FString Why;
	if (!Data.Validate(&Why) || Data.Indices.Num() == 0)
	{
		UE_LOG(LogGLResources, Warning, TEXT("Mesh not drawn: %s"), Why.IsEmpty() ? TEXT("no triangles") : *Why);
		Out.bBroken = true;
		return;
	}
	using namespace GLShaderSource;
	glCreateVertexArrays(1, &Out.VertexArray);
	glCreateBuffers(7, Out.Buffers);
	auto Stream = [&](int32 Slot, GLuint Attribute, const void* Bytes, int64 Size, GLint Components, GLenum Type, GLboolean bNormalized, GLsizei Stride) {
		if (Size <= 0)
		{
			return;
		}
		glNamedBufferStorage(Out.Buffers[Slot], Size, Bytes, 0);
		glVertexArrayVertexBuffer(Out.VertexArray, GLuint(Slot), Out.Buffers[Slot], 0, Stride);
		glVertexArrayAttribFormat(Out.VertexArray, Attribute, Components, Type, bNormalized, 0);
		glVertexArrayAttribBinding(Out.VertexArray, Attribute, GLuint(Slot));
		glEnableVertexArrayAttrib(Out.VertexArray, Attribute);
		UploadedMeshBytes += Size;
	};
	Stream(0, Position, Data.Positions.GetData(), int64(Data.Positions.Num()) * sizeof(FVector3f), 3, GL_FLOAT, GL_FALSE, sizeof(FVector3f));
	Stream(1, Normal, Data.Normals.GetData(), int64(Data.Normals.Num()) * sizeof(FVector3f), 3, GL_FLOAT, GL_FALSE, sizeof(FVector3f));
	Stream(2, Tangent, Data.Tangents.GetData(), int64(Data.Tangents.Num()) * sizeof(FVector4f), 4, GL_FLOAT, GL_FALSE, sizeof(FVector4f));
	Stream(3, UV0, Data.UVs[0].GetData(), int64(Data.UVs[0].Num()) * sizeof(FVector2f), 2, GL_FLOAT, GL_FALSE, sizeof(FVector2f));
	Stream(4, UV1, Data.UVs[1].GetData(), int64(Data.UVs[1].Num()) * sizeof(FVector2f), 2, GL_FLOAT, GL_FALSE, sizeof(FVector2f));
	// FColor is B, G, R, A in memory.
	Stream(5, Color, Data.Colors.GetData(), int64(Data.Colors.Num()) * sizeof(FColor), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FColor));
	glNamedBufferStorage(Out.Buffers[6], int64(Data.Indices.Num()) * sizeof(uint32), Data.Indices.GetData(), 0);
	glVertexArrayElementBuffer(Out.VertexArray, Out.Buffers[6]);
	UploadedMeshBytes += int64(Data.Indices.Num()) * sizeof(uint32);
	// The instance transform: four columns from the shared instance buffer (binding 7, per instance).
	for (GLuint Column = 0; Column < 4; ++Column)
	{
		glVertexArrayAttribFormat(Out.VertexArray, Instance0 + Column, 4, GL_FLOAT, GL_FALSE, Column * 16);
		glVertexArrayAttribBinding(Out.VertexArray, Instance0 + Column, 7);
	}
	glVertexArrayBindingDivisor(Out.VertexArray, 7, 1);
	Out.NumIndices = uint32(Data.Indices.Num());
	Out.bHasNormals = Data.Normals.Num() > 0;
	Out.bHasColors = Data.Colors.Num() > 0;
	Out.LocalBounds = Data.ComputeBounds();
}

void FGLResourceCache::Release(FGLMesh& Mesh)
{
	if (Mesh.VertexArray != 0)
	{
		glDeleteVertexArrays(1, &Mesh.VertexArray);
		glDeleteBuffers(7, Mesh.Buffers);
	}
	Mesh = FGLMesh();
}

uint64 FGLResourceCache::RevisionOf(UTexture* Texture)
{
	if (Texture == nullptr || !IsValid(Texture))
	{
		return 0;
	}
	// What the data's revision is made of: explicit updates, the data object and the pixel writes
	// (or the serial of a changing picture such as a video frame).
	uint64 Revision = uint64(Texture->GetResourceUpdateCount()) << 32;
	int32 DynamicW = 0;
	int32 DynamicH = 0;
	const TArray<uint8>* DynamicPixels = nullptr;
	uint64 DynamicSerial = 0;
	if (Texture->GetDynamicPixelsBGRA(DynamicW, DynamicH, DynamicPixels, DynamicSerial))
	{
		Revision = DynamicSerial ^ (uint64(1) << 63);
	}
	else if (const UTexture2D* T2D = Cast<UTexture2D>(Texture))
	{
		Revision ^= uint64(reinterpret_cast<uintptr_t>(T2D->GetPlatformData())) * 31 + uint64(T2D->GetNumMips());
	}
	else if (UTextureCube* Cube = Cast<UTextureCube>(Texture))
	{
		Revision ^= uint64(reinterpret_cast<uintptr_t>(Cube->GetPlatformData())) * 31 + uint64(Cube->GetNumMips());
	}
	else if (const UTextureRenderTarget2D* RT = Cast<UTextureRenderTarget2D>(Texture))
	{
		Revision ^= RT->GetPixelRevision();
	}
	else if (const UTextureRenderTargetCube* RTC = Cast<UTextureRenderTargetCube>(Texture))
	{
		Revision ^= RTC->GetPixelRevision();
	}
	return Revision;
}

const FGLTexture* FGLResourceCache::GetTexture(UTexture* Texture)
{
	if (Texture == nullptr || !IsValid(Texture))
	{
		return nullptr;
	}
	const uint64 Revision = RevisionOf(Texture);
	FTextureEntry* Entry = Textures.Find(Texture);
	if (Entry == nullptr)
	{
		Entry = &Textures.Add(Texture);
		Entry->Source = Texture;
	}
	if (Entry->Revision != Revision)
	{
		ReleaseTexture(Entry->Texture);
		Entry->Revision = Revision;
		if (!UploadTexture(Texture, Entry->Texture))
		{
			ReleaseTexture(Entry->Texture);
		}
	}
	return Entry->Texture.IsUsable() ? &Entry->Texture : nullptr;
}

bool FGLResourceCache::UploadTexture(UTexture* Texture, FGLTexture& Out)
{
	int32 DynamicW = 0;
	int32 DynamicH = 0;
	const TArray<uint8>* DynamicPixels = nullptr;
	uint64 DynamicSerial = 0;
	if (Texture->GetDynamicPixelsBGRA(DynamicW, DynamicH, DynamicPixels, DynamicSerial))
	{
		if (DynamicPixels == nullptr || DynamicW <= 0 || DynamicH <= 0 || DynamicW > 16384 || DynamicH > 16384
			|| int64(DynamicPixels->Num()) < int64(DynamicW) * DynamicH * 4)
		{
			return false;
		}
		glCreateTextures(GL_TEXTURE_2D, 1, &Out.Handle);
		glTextureStorage2D(Out.Handle, 1, Texture->SRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, DynamicW, DynamicH);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTextureSubImage2D(Out.Handle, 0, 0, 0, DynamicW, DynamicH, GL_BGRA, GL_UNSIGNED_BYTE, DynamicPixels->GetData());
		Out.Target = GL_TEXTURE_2D;
		Out.NumMips = 1;
		SetSampling(Out.Handle, 1, TF_Bilinear, TA_Clamp, TA_Clamp);
		return true;
	}
	if (UTexture2D* T2D = Cast<UTexture2D>(Texture))
	{
		const FTexturePlatformData* Data = T2D->GetPlatformData();
		GLFormats::FGLFormat Format;
		if (Data == nullptr || Data->SizeX <= 0 || Data->SizeY <= 0 || Data->Mips.Num() == 0)
		{
			UE_LOG(LogGLResources, Warning, TEXT("%s: texture without data is not drawn"), *Texture->GetName());
			return false;
		}
		if (!GLFormats::Find(Data->PixelFormat, T2D->SRGB, Format))
		{
			UE_LOG(LogGLResources, Warning, TEXT("%s: pixel format %s is not drawn"), *Texture->GetName(), GetPixelFormatString(Data->PixelFormat));
			return false;
		}
		// Mips as far as each one is the half of the one before and holds all its bytes.
		int32 NumMips = 0;
		int32 W = Data->SizeX;
		int32 H = Data->SizeY;
		for (const FTexture2DMipMap& Mip : Data->Mips)
		{
			if (Mip.SizeX != W || Mip.SizeY != H || Mip.BulkData.GetBulkDataSize() < GLFormats::MipBytes(Format, W, H))
			{
				break;
			}
			++NumMips;
			if (W == 1 && H == 1)
			{
				break;
			}
			W = FMath::Max(W / 2, 1);
			H = FMath::Max(H / 2, 1);
		}
		if (NumMips == 0)
		{
			UE_LOG(LogGLResources, Warning, TEXT("%s: the first mip (%d x %d) does not hold its pixels; not drawn"), *Texture->GetName(), Data->Mips[0].SizeX,
				Data->Mips[0].SizeY);
			return false;
		}
		glCreateTextures(GL_TEXTURE_2D, 1, &Out.Handle);
		glTextureStorage2D(Out.Handle, NumMips, Format.Internal, Data->SizeX, Data->SizeY);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		for (int32 Level = 0; Level < NumMips; ++Level)
		{
			const FTexture2DMipMap& Mip = Data->Mips[Level];
			const void* Bytes = Mip.BulkData.GetData().GetData();
			if (Format.BlockBytes > 0)
			{
				glCompressedTextureSubImage2D(Out.Handle, Level, 0, 0, Mip.SizeX, Mip.SizeY, Format.Internal, GLsizei(GLFormats::MipBytes(Format, Mip.SizeX, Mip.SizeY)), Bytes);
			}
			else
			{
				glTextureSubImage2D(Out.Handle, Level, 0, 0, Mip.SizeX, Mip.SizeY, Format.Format, Format.Type, Bytes);
			}
		}
		if (Format.Swizzle[0] != 0)
		{
			glTextureParameteriv(Out.Handle, GL_TEXTURE_SWIZZLE_RGBA, Format.Swizzle);
		}
		Out.Target = GL_TEXTURE_2D;
		Out.NumMips = NumMips;
		SetSampling(Out.Handle, NumMips, T2D->Filter, T2D->AddressX, T2D->AddressY);
		return true;
	}
	if (UTextureCube* Cube = Cast<UTextureCube>(Texture))
	{
		const FTexturePlatformData* Data = Cube->GetPlatformData();
		GLFormats::FGLFormat Format;
		if (Data == nullptr || Data->SizeX <= 0 || Data->SizeX != Data->SizeY || Data->Mips.Num() == 0 || !GLFormats::Find(Data->PixelFormat, Cube->SRGB, Format)
			|| Format.BlockBytes > 0)
		{
			UE_LOG(LogGLResources, Warning, TEXT("%s: cube texture without usable data is not drawn"), *Texture->GetName());
			return false;
		}
		const int32 Size = Data->SizeX;
		const int64 FaceBytes = GLFormats::MipBytes(Format, Size, Size);
		if (Data->Mips[0].BulkData.GetBulkDataSize() < FaceBytes * 6)
		{
			UE_LOG(LogGLResources, Warning, TEXT("%s: cube faces do not hold their pixels; not drawn"), *Texture->GetName());
			return false;
		}
		const int32 Levels = 1 + FMath::FloorLog2(uint32(Size));
		glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &Out.Handle);
		glTextureStorage2D(Out.Handle, Levels, Format.Internal, Size, Size);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		const uint8* Bytes = Data->Mips[0].BulkData.GetData().GetData();
		for (int32 Face = 0; Face < 6; ++Face)
		{
			glTextureSubImage3D(Out.Handle, 0, 0, 0, Face, Size, Size, 1, Format.Format, Format.Type, Bytes + Face * FaceBytes);
		}
		if (Format.Swizzle[0] != 0)
		{
			glTextureParameteriv(Out.Handle, GL_TEXTURE_SWIZZLE_RGBA, Format.Swizzle);
		}
		glGenerateTextureMipmap(Out.Handle);
		glTextureParameteri(Out.Handle, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
		glTextureParameteri(Out.Handle, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		Out.Target = GL_TEXTURE_CUBE_MAP;
		Out.NumMips = Levels;
		return true;
	}
	if (UTextureRenderTarget2D* RT = Cast<UTextureRenderTarget2D>(Texture))
	{
		RT->UpdateResourceImmediate(false);
		const TArray<FLinearColor>& Pixels = RT->GetPixels();
		if (RT->SizeX <= 0 || RT->SizeY <= 0 || Pixels.Num() != RT->SizeX * RT->SizeY)
		{
			return false;
		}
		glCreateTextures(GL_TEXTURE_2D, 1, &Out.Handle);
		const EPixelFormat Format = RT->GetFormat();
		if (Format == PF_B8G8R8A8 || Format == PF_R8G8B8A8 || Format == PF_A8R8G8B8)
		{
			// Eight bits a channel as the target stores them: sRGB encoded unless it is linear.
			const bool bSRGB = RT->IsSRGB();
			TArray<FColor> Bytes;
			Bytes.SetNumUninitialized(Pixels.Num());
			for (int32 i = 0; i < Pixels.Num(); ++i)
			{
				Bytes[i] = Pixels[i].ToFColor(bSRGB);
			}
			glTextureStorage2D(Out.Handle, 1, bSRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, RT->SizeX, RT->SizeY);
			glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
			glTextureSubImage2D(Out.Handle, 0, 0, 0, RT->SizeX, RT->SizeY, GL_BGRA, GL_UNSIGNED_BYTE, Bytes.GetData());
		}
		else
		{
			glTextureStorage2D(Out.Handle, 1, Format == PF_FloatRGBA ? GL_RGBA16F : GL_RGBA32F, RT->SizeX, RT->SizeY);
			glTextureSubImage2D(Out.Handle, 0, 0, 0, RT->SizeX, RT->SizeY, GL_RGBA, GL_FLOAT, Pixels.GetData());
		}
		Out.Target = GL_TEXTURE_2D;
		Out.NumMips = 1;
		SetSampling(Out.Handle, 1, TF_Bilinear, RT->AddressX, RT->AddressY);
		return true;
	}
	if (UTextureRenderTargetCube* RTC = Cast<UTextureRenderTargetCube>(Texture))
	{
		RTC->UpdateResourceImmediate(false);
		const TArray<FLinearColor>* Faces[6];
		for (int32 Face = 0; Face < 6; ++Face)
		{
			Faces[Face] = &RTC->GetFacePixels(Face);
			if (Faces[Face]->Num() != RTC->SizeX * RTC->SizeX)
			{
				return false;
			}
		}
		return UploadLinearCube(RTC->SizeX, Faces, Out);
	}
	return false;
}

GLuint FGLResourceCache::GetSolidTexture(const FColor& Color)
{
	const uint32 Key = Color.ToPackedARGB();
	if (const GLuint* Found = SolidTextures.Find(Key))
	{
		return *Found;
	}
	GLuint Handle = 0;
	glCreateTextures(GL_TEXTURE_2D, 1, &Handle);
	glTextureStorage2D(Handle, 1, GL_RGBA8, 1, 1);
	glTextureSubImage2D(Handle, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &Color);
	SolidTextures.Add(Key, Handle);
	return Handle;
}

GLuint FGLResourceCache::GetSolidCube()
{
	if (SolidCube == 0)
	{
		glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &SolidCube);
		glTextureStorage2D(SolidCube, 1, GL_RGBA8, 1, 1);
		const uint32 White = 0xFFFFFFFFu;
		for (int32 Face = 0; Face < 6; ++Face)
		{
			glTextureSubImage3D(SolidCube, 0, 0, 0, Face, 1, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &White);
		}
	}
	return SolidCube;
}

void FGLResourceCache::CollectGarbage()
{
	for (auto It = Meshes.CreateIterator(); It; ++It)
	{
		if (!It->Value.Source.IsValid())
		{
			Release(It->Value.Mesh);
			It.RemoveCurrent();
		}
	}
	for (auto It = Textures.CreateIterator(); It; ++It)
	{
		if (!It->Value.Source.IsValid())
		{
			ReleaseTexture(It->Value.Texture);
			It.RemoveCurrent();
		}
	}
}
