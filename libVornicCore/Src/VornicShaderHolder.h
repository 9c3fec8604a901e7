#pragma once

#include "VornicDataMembersManager.h"
#include "VornicString.h"

namespace Vornic
{

// A vertex and a pixel shader as text, with a pass number.
class CVornicShaderHolder : public CVornicDataMembersManager
{
public:
	CVornicShaderHolder();
	// The texts and pass are not kept: the holder starts empty.
	CVornicShaderHolder(CVornicString first, CVornicString second, unsigned int pass);
	CVornicShaderHolder(const CVornicShaderHolder& other);
	CVornicShaderHolder& operator=(const CVornicShaderHolder& other);
	~CVornicShaderHolder() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	void Clear();
	bool IsEmpty() const { return m_vertexShader.IsEmpty() && m_pixelShader.IsEmpty(); }
	void SetVertexShader(CVornicString text) { m_vertexShader = text; }
	CVornicString VertexShader() const { return m_vertexShader; }
	void SetPixelShader(CVornicString text) { m_pixelShader = text; }
	CVornicString PixelShader() const { return m_pixelShader; }
	void SetPass(unsigned int pass) { m_pass = pass; }
	unsigned int Pass() const { return m_pass; }

private:
	CVornicString m_pixelShader;
	CVornicString m_vertexShader;
	unsigned int m_pass = 0;
};

} // namespace Vornic
