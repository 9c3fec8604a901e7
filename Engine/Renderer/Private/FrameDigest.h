// A 64-bit digest of what a picture is drawn from: fields, vertex bytes, geometry identities and
// texture revisions, mixed in drawing order. Two pictures made from inputs with equal digests are the
// same picture, so what was drawn (the sun's shadow map, the window's last frame) is kept instead of
// being drawn again. Values are mixed as their bytes: a difference anywhere counts as a change.
#pragma once

#include "CoreMinimal.h"

#include <cstring>
#include <type_traits>

struct FGatheredScene;
class FSceneView;
class UTexture;

class FFrameDigest
{
public:
	void Mix(const void* Bytes, size_t Size);
	// Plain values, each as its bytes, in order.
	template <typename... T>
	void Add(const T&... Values)
	{
		static_assert((std::is_trivially_copyable_v<T> && ...), "mix plain values");
		(Mix(&Values, sizeof(T)), ...);
	}
	// A texture as the GPU copies see it: the object and the revision of its data.
	void AddTexture(UTexture* Texture);
	// The view's placement and projection.
	void AddView(const FSceneView& View);
	// Everything a view's picture is drawn from: items (geometry, placement, sections), materials
	// with their textures, decals, lights, sky, fog, atmosphere and post-process settings.
	void AddScene(const FGatheredScene& Scene);
	uint64 Get() const;

private:
	void MixWord(uint64 Word);
	uint64 State = 0x27d4eb2f165667c5ull;
	uint64 Length = 0;
};
