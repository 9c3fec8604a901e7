// The smallest OpenGL program that draws what the renderer benchmarks draw, as their baseline: its
// own surfaceless EGL context, one framebuffer, one program, plain GL calls, and the picture read
// back each frame. Nothing of the engine's renderer is used.
#pragma once

#include <cstdint>
#include <vector>

struct FMinimalGLMesh
{
	std::vector<float> Positions; // xyz
	std::vector<float> Normals;   // xyz
	std::vector<float> UVs;       // uv
	std::vector<uint32_t> Indices;
};

class FMinimalGLProgram
{
public:
	FMinimalGLProgram() = default;
	~FMinimalGLProgram();
	FMinimalGLProgram(const FMinimalGLProgram&) = delete;
	FMinimalGLProgram& operator=(const FMinimalGLProgram&) = delete;

	// Makes the context and the framebuffer of Width x Height; false when no EGL display opens.
	bool Open(int Width, int Height);
	void MakeCurrent();

	// A lit, textured mesh: the sun's direction (travelling), colour times intensity, a sky colour,
	// and an RGBA8 sRGB texture of Size x Size.
	bool LoadMesh(const FMinimalGLMesh& Mesh, const std::vector<uint32_t>& TextureBGRA, int TextureSize);
	// The sun's depth map of Size x Size; after it is drawn once, every DrawMesh looks the sun's
	// light up in it.
	bool LoadShadowMap(int Size);
	// Draws the mesh's depth into the sun's map with the sun's orthographic view-projection (16
	// floats, row vectors, depth 0 to 1).
	void DrawShadowMap(const float LightViewProjection[16]);
	int GetShadowMapsDrawn() const { return ShadowMapsDrawn; }
	// Draws the mesh with the view-projection (16 floats, row vectors as the engine stores them)
	// and reads the RGBA8 picture back into Pixels.
	void DrawMesh(const float ViewProjection[16], const float SunDirection[3], const float SunColor[3], const float SkyColor[3]);

	// Draws Count quads, each placed by an offset and size in clip space from a per-instance buffer
	// (x, y, size, colour index) that the vertex stage reads as "Instances", and waits until they
	// are drawn. The stages' source holds both stages behind VERTEX_SHADER and PIXEL_SHADER, with
	// the entry points MainVS and MainPS.
	bool LoadQuads(const std::vector<float>& Instances, const char* StagesSource);
	void DrawQuads(int Count);
	// Reads the picture back (RGBA8) into Pixels.
	void ReadBackPicture();

	const std::vector<uint8_t>& GetPixels() const { return Pixels; }

private:
	void ReadBack();

	void* Display = nullptr;
	void* Context = nullptr;
	int Width = 0;
	int Height = 0;
	unsigned Framebuffer = 0;
	unsigned ColorTexture = 0;
	unsigned DepthTexture = 0;
	unsigned MeshProgram = 0;
	unsigned MeshVertexArray = 0;
	unsigned MeshBuffers[4] = {};
	unsigned MeshTexture = 0;
	int MeshIndexCount = 0;
	unsigned ShadowedMeshProgram = 0;
	unsigned DepthProgram = 0;
	unsigned ShadowFramebuffer = 0;
	unsigned ShadowTexture = 0;
	int ShadowMapSize = 0;
	int ShadowMapsDrawn = 0;
	float ShadowViewProjection[16] = {};
	unsigned QuadProgram = 0;
	unsigned QuadVertexArray = 0;
	unsigned QuadBuffer = 0;
	std::vector<uint8_t> Pixels;
};
