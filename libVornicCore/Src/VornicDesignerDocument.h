#pragma once

#include "VornicDesignerComponent.h"
#include "VornicFont.h"
#include "VornicPtr.h"

#include <map>
#include <vector>

namespace Vornic
{

// One 2D designer page: size, background, design resolution and its components in list order.
class CVornicDesignerDocument : public CVornicArchivable
{
public:
	CVornicDesignerDocument();
	CVornicDesignerDocument(const CVornicDesignerDocument& other);
	~CVornicDesignerDocument() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	void SetWidth(int width) { m_width = width; }
	void SetHeight(int height) { m_height = height; }
	int Width() const { return m_width; }
	int Height() const { return m_height; }
	void SetBackgroundColor(CVornicColor color) { m_background = color; }
	CVornicColor BackgroundColor() const { return m_background; }
	void SetGradientMode(bool gradient) { m_gradientMode = gradient; }
	bool GradientMode() const { return m_gradientMode; }
	void SetPDFMode(bool pdf) { m_pdfMode = pdf; }
	bool PDFMode() const { return m_pdfMode; }
	void SetLinearGradient(int x0, int y0, int x1, int y1, const CVornicColorStops& stops);
	const CVornicColorStops& GradientStops() const { return m_stops; }
	static double ScreenDPI();
	static void SetScreenDPI(double dpi);
	int DesignDPI() const { return m_designDPI; }
	void SetDesignDPI(int dpi) { m_designDPI = dpi; }
	void setPDFPath(CVornicString path) { m_pdfPath = path; }
	CVornicString getPDFPath() const { return m_pdfPath; }

	void AddComponent(CVornicPtr<CVornicDesignerComponent> component);
	void SetComponentVector(const std::vector<CVornicPtr<CVornicDesignerComponent>>& components);
	bool RemoveComponent(CVornicDesignerComponent* component);
	std::vector<CVornicPtr<CVornicDesignerComponent>> GetComponents() const { return m_components; }
	std::vector<CVornicPtr<CVornicDesignerComponent>> Query(int type) const;
	std::vector<CVornicFont> ListAllFonts() const;
	std::map<CVornicString, CVornicString>& GetFontsAndAllStringsUsingIt();
	std::map<CVornicString, CVornicString> getFormTextBoxNamesDictionary() const { return m_formTextBoxNames; }
	void setFormTextBoxNamesDictionary(std::map<CVornicString, CVornicString>& names);

private:
	// Texts, then labels and links interleaved.
	std::vector<CVornicDesignerText*> TextComponents() const;

	static double screenDPI;

	int m_designDPI = 72;
	CVornicString m_pdfPath;
	std::vector<CVornicPtr<CVornicDesignerComponent>> m_components;
	int m_width = 0;
	int m_height = 0;
	int m_x0 = 0;
	int m_y0 = 0;
	int m_x1 = 0;
	int m_y1 = 0;
	bool m_gradientMode = false;
	bool m_pdfMode = false;
	CVornicColor m_background{1.0, 1.0, 1.0, 1.0};
	CVornicColorStops m_stops;
	std::map<CVornicString, CVornicString> m_fontsAndStrings;
	std::map<CVornicString, CVornicString> m_formTextBoxNames;
};

} // namespace Vornic
