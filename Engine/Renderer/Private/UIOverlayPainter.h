// What paints a family's widgets over its finished picture (the UI renderer), in two steps so that a
// window can tell whether its widgets changed before anything is drawn.
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"

class FSlateWindowElementList;

class IUIOverlayPainter
{
public:
	virtual ~IUIOverlayPainter() = default;
	struct FPrepared
	{
		// Equal digests: the same widgets' picture.
		uint64 Digest = 0;
		// An opaque widget covers the whole picture: nothing drawn beneath the widgets shows.
		bool bCoversPicture = false;
	};
	// Makes what painting the elements over a picture of Size pixels draws.
	virtual FPrepared PrepareOverlay(FIntPoint Size, const FSlateWindowElementList& Elements) = 0;
	// Paints what the last PrepareOverlay made over the framebuffer (its first row is the top
	// row when bTopRowLast is false).
	virtual void PaintPreparedOverlay(GLuint Framebuffer, FIntPoint Size, bool bTopRowLast) = 0;
};
