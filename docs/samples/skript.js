// Zeigt an, ob das Gasthaus gerade geöffnet hat.
function zeigeOeffnungszeit(jetzt) {
  const stunde = jetzt.getHours();
  const offen = stunde >= 11 && stunde < 22;
  const text = offen ? "Jetzt geöffnet" : "Leider geschlossen";
  document.getElementById("karte").insertAdjacentHTML("beforebegin", "<p>" + text + "</p>");
  return offen;
}
