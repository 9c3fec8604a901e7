#include "FrameDigest.h"

#include "Engine/TextureCube.h"
#include "Engine/TextureLightProfile.h"
#include "GLResources.h"
#include "SceneGather.h"
#include "SceneRendering.h"

namespace
{
	constexpr uint64 Prime1 = 0x9e3779b185ebca87ull;
	constexpr uint64 Prime2 = 0xc2b2ae3d27d4eb4full;

	uint64 RotateLeft(uint64 Value, int32 Bits)
	{
		return (Value << Bits) | (Value >> (64 - Bits));
	}

	void AddItems(FFrameDigest& Digest, const TArray<FDrawItem>& Items)
	{
		Digest.Add(Items.Num());
		for (const FDrawItem& Item : Items)
		{
			const FPrimitiveSceneProxy& Proxy = *Item.Proxy;
			const FRenderMeshSection& Section = Item.Section;
			Digest.Add(Item.Proxy, Proxy.GetPrimitiveComponent(), Proxy.GetRevision(), Item.Mesh ? Item.Mesh->GetUniqueId() : uint64(0));
			Digest.Add(Section.MaterialIndex, Section.FirstIndex, Section.NumTriangles, Section.bCastShadow);
			Digest.Add(Item.MaterialIndex, Item.LocalToWorld.M, Item.WorldBounds.Min, Item.WorldBounds.Max, Item.SortPriority);
			Digest.Add(Proxy.IsInstanced() ? Proxy.GetInstanceTransforms().Num() : -1, Proxy.CastsShadow(), Proxy.ShouldRenderCustomDepth(),
				Proxy.GetCustomDepthStencilValue(), Proxy.ReceivesDecals());
		}
	}

	void AddTextureInput(FFrameDigest& Digest, const FResolvedTexture& Input)
	{
		Digest.AddTexture(Input.Texture);
		Digest.Add(Input.Transform);
	}

	void AddMaterial(FFrameDigest& Digest, const FResolvedMaterial& M)
	{
		Digest.Add(M.BaseColor, M.Metallic, M.Roughness, M.Specular, M.Opacity, M.Emissive, M.NormalStrength, M.bOpacityFromAlpha);
		Digest.Add(M.BlendMode, M.bTwoSided, M.bUnlit, M.OpacityMaskClipValue, M.bSurface);
		for (const FResolvedTexture* Input : {&M.BaseColorTexture, &M.NormalTexture, &M.RoughnessTexture, &M.OpacityTexture, &M.EmissiveTexture})
		{
			AddTextureInput(Digest, *Input);
		}
		Digest.Add(M.NumMirrorPanes, M.MirrorCaptureAmount, M.MirrorCubeAmount);
		for (int32 Slot = 0; Slot < M.NumMirrorPanes; ++Slot)
		{
			const FResolvedMirrorPane& Pane = M.MirrorPanes[Slot];
			Digest.AddTexture(Pane.Texture);
			Digest.Add(Pane.Right, Pane.Up, Pane.Size, Pane.Plane);
		}
		Digest.AddTexture(M.MirrorCube);
		Digest.Add(M.NumClipPlanes);
		for (int32 Slot = 0; Slot < M.NumClipPlanes; ++Slot)
		{
			Digest.Add(M.ClipPlanes[Slot]);
		}
	}
}

void FFrameDigest::MixWord(uint64 Word)
{
	State ^= RotateLeft(Word * Prime2, 31) * Prime1;
	State = RotateLeft(State, 27) * Prime1 + 0x85ebca77c2b2ae63ull;
}

void FFrameDigest::Mix(const void* Bytes, size_t Size)
{
	const uint8* P = static_cast<const uint8*>(Bytes);
	Length += Size;
	for (; Size >= 8; Size -= 8, P += 8)
	{
		uint64 Word;
		std::memcpy(&Word, P, 8);
		MixWord(Word);
	}
	if (Size > 0)
	{
		uint64 Word = 0;
		std::memcpy(&Word, P, Size);
		// The tail's length keeps a short tail of zeros apart from no tail.
		MixWord(Word ^ (uint64(Size) << 56));
	}
}

void FFrameDigest::AddTexture(UTexture* Texture)
{
	Add(Texture);
	Add(Texture != nullptr ? FGLResourceCache::RevisionOf(Texture) : uint64(0));
}

void FFrameDigest::AddView(const FSceneView& View)
{
	Add(View.ViewLocation, View.ViewRotation, View.ProjectionMatrix.M, View.ViewRect, View.ViewActor, View.StereoViewIndex);
}

void FFrameDigest::AddScene(const FGatheredScene& Scene)
{
	AddItems(*this, Scene.Opaque);
	AddItems(*this, Scene.Translucent);
	Add(Scene.Materials.Num());
	for (const FResolvedMaterial& Material : Scene.Materials)
	{
		AddMaterial(*this, Material);
	}
	Add(Scene.Decals.Num());
	for (const FGatheredDecal& Decal : Scene.Decals)
	{
		Add(Decal.DecalToWorld.M, Decal.MaterialIndex, Decal.SortOrder, Decal.Fade);
	}
	Add(Scene.Lights.Num());
	for (const FGatheredLight& L : Scene.Lights)
	{
		Add(L.Type, L.Position, L.Direction, L.Color, L.AttenuationRadius, L.FalloffExponent, L.CosOuter, L.CosInner, L.SpecularScale, L.bCastShadows);
		AddTexture(L.Profile);
	}
	const FGatheredSky& Sky = Scene.Sky;
	Add(Sky.bPresent, Sky.Color, Sky.Component, Sky.bCapturedScene, Sky.bLowerHemisphere, Sky.LowerHemisphereColor);
	AddTexture(Sky.Cubemap);
	const FGatheredFog& Fog = Scene.Fog;
	Add(Fog.bEnabled, Fog.Inscattering, Fog.Density, Fog.HeightFalloff, Fog.Height, Fog.MaxOpacity, Fog.StartDistance, Fog.CutoffDistance);
	const FGatheredPostProcess& Post = Scene.PostProcess;
	Add(Scene.bAtmosphere, Post.Exposure, Post.Saturation, Post.Contrast, Post.Gain, Post.WhiteTemp, Post.WhiteTint);
	Add(Scene.ShadowCasterBounds.Min, Scene.ShadowCasterBounds.Max, Scene.bSceneCapture);
}

uint64 FFrameDigest::Get() const
{
	uint64 H = State ^ (Length * Prime1);
	H ^= H >> 33;
	H *= Prime2;
	H ^= H >> 29;
	H *= Prime1;
	H ^= H >> 32;
	return H;
}
