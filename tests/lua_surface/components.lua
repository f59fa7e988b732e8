-- Audio and interface components as scripts reach them.
local S = require("surface")

local Audio = S.class("GameAudio.AudioManager")
local audio = Audio and Audio.Instance
S.methods("AudioManager", audio, {
  "PlayBGM", "PlaySFX", "SetBGMVolume", "SetSFXVolume", "StopBGM", "StopSFX", "StopSFXbyName", "StopAll", "InitAudio",
})
S.writes("AudioManager", audio, {"MuteBGM", "MuteSFX"}, false)
S.readwrites("AudioManager", audio, {"FadeInTime", "FadeOutTime", "OverlayAudioLimit"})

S.class("TouchDrag")
local drag = S.component("TouchDrag")
S.methods("TouchDrag", drag, {"OnBeginDrag", "OnDrag", "OnEndDrag"})
S.readwrites("TouchDrag", drag, {"onBeginDragInLua", "onDragingInLua", "onDragEndInLua"})

S.class("TouchPress")
local press = S.component("TouchPress")
S.methods("TouchPress", press, {"OnPointerDown", "OnPointerExit", "OnPointerUp", "OnPointerClick", "SetPressCallBack"})
S.readwrites("TouchPress", press, {"interval", "invokeOnce", "onPress", "onClick"})

S.class("Engine.UI.LocalText")
local text = S.component("LocalText")
S.readwrites("LocalText", text, {"text", "m_LocalKey"})
if text then
  text.text = "hello"
  S.check(text.text == "hello", "LocalText.text reads %s", tostring(text.text))
end

S.done()
