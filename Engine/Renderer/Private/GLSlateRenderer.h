// The UI renderer on the scene renderer's OpenGL context: draws a window's element list (boxes,
// rounded boxes, images, glyph runs, lines, gradients) in layer order, each element clipped to its
// clipping rectangle, blended over what is there. The elements become one vertex stream drawn in as
// few calls as their textures and clipping rectangles allow. It draws into a picture of its own
// (widget components' textures) or over a finished frame (the game viewport's widgets).
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"
#include "GLShaders.h"
#include "Rendering/SlateRenderer.h"
#include "UIOverlayPainter.h"

class FGLDevice;
class FGLResourceCache;
class FSlateDrawElement;

class FGLSlateRenderer : public FSlateRenderer, public IUIOverlayPainter
{
public:
	// Null with a reason when the program does not build.
	static TUniquePtr<FGLSlateRenderer> Create(FGLDevice& InDevice, FGLResourceCache& InResources, FString& OutError);
	~FGLSlateRenderer() override;

	bool CanDraw() const override { return true; }
	bool DrawElementsToPixels(const FSlateWindowElementList& Elements, FIntPoint Size, const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels) override;
	FString GetDescription() const override { return TEXT("OpenGL"); }

	// Draws the elements over the framebuffer's colour (Size pixels; the list's y = 0 is the
	// framebuffer's top row when bTopRowLast, as in a frame drawn upwards). The context must be
	// current. False for a size of zero or beyond the limit.
	bool DrawElementsOver(GLuint Framebuffer, FIntPoint Size, const FSlateWindowElementList& Elements, bool bTopRowLast);
	// The same in two steps, for a window that keeps its picture while nothing changes: PrepareOverlay
	// turns the elements into quads (uploading the textures they read) and gives a digest of them
	// and of what their textures hold, and whether a solid opaque quad covers the whole picture;
	// PaintPreparedOverlay paints the prepared quads. Other drawing in between leaves them alone.
	FPrepared PrepareOverlay(FIntPoint Size, const FSlateWindowElementList& Elements) override;
	void PaintPreparedOverlay(GLuint Framebuffer, FIntPoint Size, bool bTopRowLast) override;

	// Draw calls and quads of the last list drawn (for benchmarks and tests).
	int32 GetLastDrawCalls() const { return LastDrawCalls; }
	int32 GetLastQuads() const { return LastQuads; }

private:
	struct FVertex
	{
		float X, Y;
		float U, V;
		float R, G, B, A;
		// EMode, then the rounded box's outline width.
		float Mode, OutlineWidth;
		// Rounded boxes: size in local units, corner radii and outline colour.
		float LocalW, LocalH;
		float Radii[4];
		float OR, OG, OB, OA;
		// Where the texture is sampled; UV stays the unit square of a rounded box, whose shape it
		// measures.
		float TU, TV;
	};
	// A run of quads drawn with one texture under one scissor rectangle.
	struct FBatch
	{
		GLuint Texture = 0;
		// The texture and the revision of its data (0 for solid quads), for the digest.
		uint64 TextureKey = 0;
		FIntRect Scissor;
		int32 FirstQuad = 0;
		int32 NumQuads = 0;
		// Holds rounded boxes: drawn with the shaping program, the rest with the plain one.
		bool bShaped = false;
	};
	// An element list as quads: one vertex stream and its batches.
	struct FQuadList
	{
		TArray<FVertex> Vertices;
		TArray<FBatch> Batches;
		void Reset()
		{
			Vertices.Reset();
			Batches.Reset();
		}
	};

	FGLSlateRenderer(FGLDevice& InDevice, FGLResourceCache& InResources) : Device(InDevice), Resources(InResources) {}
	bool EnsureTarget(FIntPoint Size);
	// The glyph atlas page as a texture, uploaded again when the page changed; OutKey names the page
	// and its revision.
	GLuint GetAtlasTexture(int32 Page, uint64& OutKey);
	// The elements in layer order as quads, each clipped to its clipping zone.
	void BuildQuads(FIntPoint Size, const FSlateWindowElementList& Elements, FQuadList& Out);
	// The 2D texture an element's brush names, a key naming it and its revision, and the corners of
	// its UV region; false (no texture) for a resource that is not a usable 2D texture.
	bool ResolveImage(const FSlateDrawElement& Element, GLuint& OutTexture, uint64& OutKey, FVector2f OutUVs[4]);
	// Appends one element's quads to the vertex stream and the batches.
	void AddElement(FQuadList& List, const FSlateDrawElement& Element, const FIntRect& Scissor);
	// A quad (corners: top-left, top-right, bottom-left, bottom-right) with per-corner colours.
	FVertex* AddQuad(FQuadList& List, GLuint Texture, uint64 TextureKey, const FIntRect& Scissor, const FVector2f Corners[4], const FVector2f UVs[4],
		const FLinearColor Colors[4], float Mode);
	void Draw(const FQuadList& List, FIntPoint Size, bool bTopRowLast);
	// Whether one solid, opaque, unrotated quad of the list covers a picture of Size pixels.
	static bool CoversPicture(const FQuadList& List, FIntPoint Size);

	FGLDevice& Device;
	FGLResourceCache& Resources;
	// Solid, picture and glyph quads; ShapedProgram also draws rounded boxes.
	FGLProgram Program;
	FGLProgram ShapedProgram;
	GLuint VertexArray = 0;
	GLuint VertexBuffer = 0;
	GLuint IndexBuffer = 0;
	int64 VertexCapacity = 0;
	int32 IndexQuads = 0;
	GLuint Framebuffer = 0;
	GLuint ColorTexture = 0;
	FIntPoint TargetSize = FIntPoint(0, 0);
	struct FAtlasPage
	{
		GLuint Texture = 0;
		uint64 Revision = ~uint64(0);
	};
	TArray<FAtlasPage> AtlasPages;
	FQuadList Quads;
	FQuadList PreparedQuads;
	TArray<const FSlateDrawElement*> Sorted;
	int32 LastDrawCalls = 0;
	int32 LastQuads = 0;
};
