#pragma once
// The one application object of a process and its main loop. A program
// calls, in this order: internalInitQShell; internalSetAppModule; handleEvent
// until it returns false; internalTerminate; internalTermQShell. Modules
// loaded into the program's process use the same object through qApp::app.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qThing.h"

namespace qSh {

class qCycleKiller;
class qDir;
class qDisplay;
class qFileSystem;
class qFont;
class qIniFile;
class qModule;
class qPal8;
class qSuitCase;
class qSoundMgr;
class sysIFace;

// Trace bit numbers: 0 to 15 belong to the framework, 16 to 31 to the
// application.
enum traceBit : int {};

// Application trace bit n (0 to 15); a larger n gives the first one.
constexpr traceBit TRACE_APPL(int n) { return traceBit(n >= 0 && n <= 15 ? 16 + n : 16); }
// The mask of a trace bit, for qApp::qTrace2 and the trace mask.
constexpr uint32_t qTrMask(int bit) { return uint32_t(1) << (uint32_t(bit) % 32); }

class qApp : public qThing {
 public:
  // Capability bits of appFlags: the display, the sound output and the
  // platform interface set them as they find the machine.
  enum appFlagBits : uint16_t {
    afWindowedMode = 0x0001,
    afFullScreen = 0x0002,
    afSoundDevice = 0x0004,
    afSoundsMix = 0x0008,
    afMpgMovies = 0x0010,  // nothing sets it
    afSmkMovies = 0x0020,
    afNoAcceleration = 0x8000,
  };

  static qApp* app;
  static sysIFace* sys;
  static qDisplay* display;  // made with the platform interface
  static qSoundMgr* sound;  // made with the platform interface
  static qFileSystem* fileSystem;
  static int exValue;
  static bool created;  // never reset: a process makes one application only

  qApp(qApp const&) = delete;
  qApp& operator=(qApp const&) = delete;
  ~qApp() override;

  static void internalInitQShell();
  static void internalTermQShell();
  // Binds the program's own module and makes the platform interface.
  void internalSetAppModule(qModule* module, bool consoleApp);
  // Takes away what the program used, in order; a second call does nothing.
  void internalTerminate();

  // One pass of the main loop: deferred calls, one pump step, the idle
  // procedures. False once shutdown was asked for.
  bool handleEvent();
  void shutdown(int exitValue);
  static int getExitValue() { return exValue; }

  // Deferred calls that the next pass runs, sixteen slots.
  static int allocSIRQ(void (*callback)());
  static void triggerSIRQ(int index);
  static void freeSIRQ(int index);

  // Idle procedures, called once per pass in registration order.
  void addIdleProc(qCycleKiller* proc);
  void removeIdle(qCycleKiller* proc);

  // Stored copies of the program's arguments.
  std::string const* addArgString(char const* arg);
  std::string const* getArg(int index) const;
  int getArgCount() const;

  // The palette of 8-bit bitmaps that have none of their own; the
  // application owns it. setAppPalette returns the previous one, which the
  // caller then owns.
  qPal8* getAppPalette() const { return appPalette_; }
  qPal8* setAppPalette(qPal8* palette);
  // The font of text drawn into bitmaps that have no current font: standard
  // font 12, made on the first request after internalSetAppModule rather
  // than during it (reading the standard fonts is a good part of a tool's
  // start); null before.
  qFont* getDefaultFont() const;
  // The archive of the standard bitmap fonts (the framework's resource 31),
  // opened on first use; raises qShellError when the resource is missing.
  qSuitCase* getStdFonts();

  qModule* getAppModule() const { return appModule_; }
  // The framework library's own module.
  qModule* getqShell() const { return frameworkModule_; }
  // The program module's plain name; empty before internalSetAppModule.
  std::string const& getAppName() const { return appName_; }

  // Directories; each throws until internalSetAppModule has set it.
  qDir const& getAppDir() const;
  qDir const& getPrefsDir() const;
  qDir const& getAppSupportDir() const;
  // Replace the directories (the caller keeps ownership of the new ones).
  void setPrefsDir(qDir const* dir);
  void setAppSupportDir(qDir const* dir);
  qFileSystem& getFileSystem() const;

  // Where relative names are looked for: the preference directory, the
  // application-support directory, the application directory, then what
  // the program adds.
  void addSearchDirectory(qDir const& dir);
  void removeSearchDirectory(qDir const& dir);
  std::vector<qDir*> const& getAppSearchPath() const { return searchPath_; }

  // The application's preference file, "<name>.pref", opened on first use.
  qIniFile& getAppPrefsX();
  qIniFile* getAppPrefs() const { return prefs_.get(); }
  int getProfileInt(char const* section, char const* key, int defaultValue);
  int getProfileNum(char const* section, char const* key, int defaultValue);
  char const* getProfileString(char const* section, char const* key, char const* defaultValue);
  void setProfileInt(char const* section, char const* key, int value);
  void setProfileString(char const* section, char const* key, char const* value);

  // Log lines go to the platform interface's log file; it starts off. A
  // message is cut at 4095 characters.
  void writeLog(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void hexDumpLog(unsigned char const* data, int length);
  void enableLogging(bool on);

  // A log line written only when mask shares a bit with the trace mask,
  // which starts with every framework bit and no application bit.
  void qTrace2(int mask, char const* format, ...) __attribute__((format(printf, 3, 4)));
  uint32_t traceMask() const { return traceMask_; }
  // Each returns the new mask.
  uint32_t setTraceBits(uint32_t bits) { return traceMask_ |= bits; }
  uint32_t clearTraceBits(uint32_t bits) { return traceMask_ &= ~bits; }
  uint32_t setTraceMask(uint32_t mask) { return traceMask_ = mask; }
  // The framework's own trace lines, which go nowhere.
  __attribute__((format(printf, 2, 3))) static void qTrace(traceBit, char const*, ...) {}
  __attribute__((format(printf, 2, 3))) static void qTrace(int, char const*, ...) {}
  // There is no console window and no debugger to talk to: these do nothing.
  static uint32_t setConsoleMask(uint32_t) { return 0; }
  static void setConsolePrefix(char const*) {}
  static void enableDebugger(bool) {}
  static void qErrorBreak() {}
  static void debugBreak() {}
  static bool isDebuggerOn() { return false; }

  // Capability bits (appFlagBits) and the five that have a getter.
  uint16_t getAppFlags() const { return appFlags_; }
  void internalSetAppFlags(uint16_t bits) { appFlags_ |= bits; }
  bool canUseWindowedMode() const { return appFlags_ & afWindowedMode; }
  bool canUseFullScreen() const { return appFlags_ & afFullScreen; }
  bool doSoundsMix() const { return appFlags_ & afSoundsMix; }
  bool isMPGsupported() const { return appFlags_ & afMpgMovies; }
  bool isSmkSupported() const { return appFlags_ & afSmkMovies; }

  std::string getLocalUser();
  // Opens a URL, opens an existing file, or starts a program; false when
  // that fails, never an exception.
  bool launchExternalProgram(char const* path, char const* args);
  bool isConsoleApp() const { return consoleApp_; }
  // The relative speed, measured by calcSysSpeed on the first request after
  // internalSetAppModule rather than during it: the loop costs more than
  // the rest of a tool's start. 0 before internalSetAppModule.
  unsigned long relSpeed() const;
  void calcSysSpeed();
  // 100 for a slow machine, up to 50,000 rounds per millisecond; above
  // that, the rate divided by 50.
  static unsigned long speedFromRate(uint64_t roundsPerMillisecond);

  // The platform interface; throws when there is none.
  sysIFace& internalGetSys() const { return requireSys(); }
  static sysIFace& requireSys();

  // Pass-through operations to the platform interface.
  void SetClipboard(std::string const& text);
  bool GetClipboard(std::string& text);
  unsigned long getDoubleClickTime();
  void beep();
  void forceAppActive();
  bool isAppActive();
  bool checkPriorInstance(bool activate);
  char const* stdEOL();
  void intelSwapWords(uint16_t* words, int count);
  void intelSwapLongs(uint32_t* longs, int count);
  void fatalDialog(char const* text) const;
  void handleFatal(char const* text) const { fatalDialog(text); }

  // The allocator every deliverable shares.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

 private:
  qApp();
  void weAreIdle();
  // The file side of construction, internalSetAppModule, internalTerminate
  // and destruction.
  void openFileSystem();
  void setUpDirectories(qModule* module);
  void closePreferencesAndSearchPath();
  void closeFileSystem();
  void releaseFrameworkModule();
  void runSoftInterrupts();
  void updateDisplay();
  void logFormatted(char const* format, va_list args);

  bool consoleApp_ = false;
  bool quitRequested_ = false;
  mutable unsigned long relSpeed_ = 0;
  mutable bool speedPending_ = false;
  qModule* appModule_ = nullptr;
  qPal8* appPalette_ = nullptr;
  mutable qFont* defaultFont_ = nullptr;  // one reference held
  mutable bool defaultFontPending_ = false;
  qSuitCase* stdFonts_ = nullptr;
  std::vector<qCycleKiller*> idleList_;
  bool idleChanged_ = false;  // the running idle procedure was removed
  uint32_t traceMask_ = 0xFFFF;
  uint16_t appFlags_ = 0;
  std::unique_ptr<std::vector<std::unique_ptr<std::string>>> args_;
  qModule* frameworkModule_ = nullptr;
  std::string appName_;
  std::unique_ptr<qDir> appDir_;
  qDir const* prefsDir_ = nullptr;
  qDir const* appSupportDir_ = nullptr;
  // The directories the file system made, which the application owns.
  std::unique_ptr<qDir const> madePrefsDir_;
  std::unique_ptr<qDir const> madeAppSupportDir_;
  std::vector<qDir*> searchPath_;  // owned copies
  std::unique_ptr<qIniFile> prefs_;
};

}  // namespace qSh
